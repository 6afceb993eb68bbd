/*
 * Tries a screensaver setup package under Wine and fills a CheckReport with what it finds. It
 * first reads the package's own facts, then finds Wine, the helper, the optional manifest and CA,
 * and prepares a work folder. Checker then starts a boxed Wine session and runs the stages in a
 * fixed order: standard user, administrator, screensaver, upgrade, removal, signatures, host. Each
 * stage compares snapshots of drive_c and the registry taken before and after its runs. Every
 * Check and run is filed under the current stage name that BeginStage sets. Finish closes the
 * session and removes or keeps the work folder.
 */
#include "saverpack/check/package_check.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "install/uninstall_entry.h"
#include "uninstall/run_uninstall.h"
#include "package/pe_header.h"
#include "package/package_reader.h"
#include "platform/run_flags.h"
#include "saverpack/check/app_data_writes.h"
#include "saverpack/check/installation_trace.h"
#include "saverpack/check/listed_place.h"
#include "saverpack/check/manifest_entry.h"
#include "saverpack/check/signature_judgement.h"
#include "saverpack/check/screensaver_facts.h"
#include "saverpack/check/screensaver_run.h"
#include "saverpack/check/wine_architecture.h"
#include "saverpack/check/wine_session.h"
#include "saverpack/host/host_file.h"
#include "saverpack/host/host_path.h"
#include "saverpack/host/host_program.h"
#include "saverpack/host/interrupt_cleanup.h"
#include "saverpack/inspect/package_inspector.h"
#include "saverpack/text/package_code_page.h"
#include "saverpack/text/unicode_text.h"

namespace saverpack {
namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

// Longest time a quiet run may take before it is ended; ExitText quotes this bound when a run
// gives no exit status.
constexpr seconds kRunBound{120};
// Wine passes on the low 8 bits of a Windows exit code: 3010 arrives as 194.
constexpr int kRestartRequired = scrsetup::kExitRestartRequired;
// The Uninstall key's path below a root's Software key (or its 32-bit
// view's): "\Microsoft\...\Uninstall\". Found at run time, as the
// sanitizers' builds cannot search the shared array in a constant.
std::string_view UninstallPath() {
  // Keeps the text from the first backslash on, so the key name in front of it is not part of the
  // match; kUninstallKeys must hold a backslash, as substr throws std::out_of_range on npos.
  const std::string_view keys = scrsetup::kUninstallKeys;
  return keys.substr(keys.find('\\'));
}
namespace entry_value = scrsetup::entry_value;

// What the package says of itself.
struct PackageFacts {
  std::string title, version, publisher;
  // Defaults only; ReadPackageFacts sets every field from the package.
  bool x86 = true;
  bool user_scope = false;
  bool system_folder = false;  // the package asks for the system folder
  bool is_signed = false;
  // When false, Run records one failed check and tries nothing else.
  bool uninstall_entry = true;
  // What the package tells of the screensaver (screensaver_facts.h).
  std::vector<CheckLine> screensaver;
  // How many per-user leftovers its uninstaller removes.
  size_t leftovers = 0;
};

// Lowers ASCII letters only; the cast to unsigned char keeps bytes above 0x7F out of
// std::tolower's undefined range.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// An unreadable or missing file yields an empty string, because the iterator over a stream that
// failed to open starts at its end.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Whether the executable's header points at a certificate table.
bool CarriesSignature(const std::string& path) {
  // Only the header span is searched; a shorter file simply gives fewer bytes to
  // FindSignatureFields.
  const std::string bytes = ReadWholeFile(path).substr(0, scrsetup::kPeHeaderSpan);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::optional<scrsetup::SignatureFields> fields = scrsetup::FindSignatureFields(data, bytes.size());
  // Reads the 32-bit little-endian word four bytes past the certificate field's offset; any
  // nonzero word counts as signed, and a header without the fields counts as unsigned.
  return fields && scrsetup::LoadLittleEndian<uint32_t>(data + fields->certificate + 4) != 0;
}

// Refuses uninstallers and damaged packages, naming only the first problem found. Text fields are
// decoded from the default code page into UTF-8, so they compare directly with registry values
// read back from Wine.
std::optional<Failure> ReadPackageFacts(const std::string& path, PackageFacts& facts) {
  PackageReport report;
  if (auto failure = InspectPackageFile(path, report)) return failure;
  if (report.kind != scrsetup::PackageKind::kSetup) {
    return BadInput(Quoted(path) + ": is an uninstaller, not a setup package");
  }
  if (!report.problems.empty()) return BadInput(Quoted(path) + ": is damaged: " + report.problems.front());
  PackageCodePage code_page;
  if (auto failure = PackageCodePage::Open(kDefaultCodePage, code_page)) return failure;
  facts.title = Utf8(code_page.Decode(scrsetup::FieldText(report.record.Title)));
  facts.version = Utf8(code_page.Decode(report.check.block.facts.display_version));
  facts.publisher = Utf8(code_page.Decode(report.check.block.facts.publisher));
  facts.user_scope = report.check.block.scope == scrsetup::InstallScope::kUser;
  facts.system_folder = report.check.block.screensaver_folder == scrsetup::ScreensaverFolder::kSystem;
  // The file is read again for its PE machine; any machine other than i386 is treated as x64.
  const std::string head = ReadWholeFile(path).substr(0, scrsetup::kPeHeaderSpan);
  facts.x86 = scrsetup::PeMachine(reinterpret_cast<const unsigned char*>(head.data()), head.size()) ==
              scrsetup::kPeMachineI386;
  facts.is_signed = CarriesSignature(path);
  facts.uninstall_entry = report.record.AddUninstallEntry != 0;
  facts.screensaver = ScreensaverFacts(report, code_page);
  facts.leftovers = report.leftovers.size();
  return std::nullopt;
}

// The helper that denies a registry key as for a standard user, of the
// package's architecture: beside saverpack, in an installed prefix's
// share/saverpack, or in the build tree.
std::optional<Failure> FindHelper(bool x86, std::string& helper) {
  const std::string program = ProgramFilePath();
  const std::string folder = FolderOf(program);
  const std::string arch = x86 ? "x86" : "x64";
  const std::string name = "saverpack-deny-" + arch + ".exe";
  const std::vector<std::string> places{
      JoinPath(folder, name), JoinPath(folder, "../share/saverpack/" + name),
      JoinPath(folder, std::string("../../") + (x86 ? "win32" : "win64") + "/bin/saverpack-deny.exe")};
  std::string looked;
  for (const std::string& place : places) {
    if (OpenForReading(place)) {
      helper = place;
      return std::nullopt;
    }
    looked += "\n  " + place;
  }
  return Failure{kExitUsage, "check: the " + arch + " helper that ships with saverpack is missing; looked at:" + looked};
}

// The text of a Windows exit code from Wine's exit status.
std::string ExitText(const ProgramRun& run) {
  // An empty exit_status means the run was still going at kRunBound and was ended.
  if (!run.exit_status) return "none (still running after " + std::to_string(kRunBound.count()) + " s, ended)";
  // Wine returns only the low byte, so 3010 & 0xff = 194 is reported as 3010; an exit code of 194
  // from the program itself reads the same way.
  if (*run.exit_status == (kRestartRequired & 0xff)) return "3010 (restart required)";
  return std::to_string(*run.exit_status);
}

bool Succeeded(const ProgramRun& run) {
  // An empty optional equals neither number, so a run that was ended counts as failed.
  return run.exit_status == 0 || run.exit_status == (kRestartRequired & 0xff);
}

// Empty when no window was shown, which leaves a passing check without evidence text.
std::string WindowsText(const std::vector<ShownWindow>& windows) {
  std::string text;
  for (const ShownWindow& window : windows) {
    if (!text.empty()) text += '\n';
    text += "window \"" + window.caption + "\"";
    if (!window.program.empty()) text += " of " + window.program;
  }
  return text;
}

std::string ProcessesText(const std::vector<HostProcess>& processes) {
  std::string text;
  for (const HostProcess& process : processes) {
    text += (text.empty() ? "" : "\n") + process.command_line + " (pid " + std::to_string(process.pid) + ")";
  }
  return text;
}

// An uninstall entry found in a snapshot.
struct FoundEntry {
  std::string key;  // full key path
  // Value name to raw data as the snapshot holds it; ValueText decodes it.
  std::map<std::string, std::string> values;
};

std::string ValueText(const FoundEntry& entry, const std::string& name) {
  auto found = entry.values.find(name);
  if (found == entry.values.end()) return "";
  // A value RegistryString cannot read as a string is returned raw; a missing value gives "".
  return RegistryString(found->second).value_or(found->second);
}

// The key of our entry where the title's key holds another program's.
std::string OwnEntryKey(const std::string& title) { return scrsetup::kOwnEntryKeyPrefix + title; }

// The entries for `title` under both roots and views: by key name (the
// title, or our own key beside another program's), else by DisplayName.
std::vector<FoundEntry> FindEntries(const RegistrySnapshot& registry, const std::string& title) {
  // Key names are matched without case, but DisplayName must equal the title exactly. Keys below
  // an entry and keys with no values are skipped. For example, "...\Uninstall\aurora" matches the
  // title "Aurora", while "...\Uninstall\Aurora\Sub" does not.
  std::vector<FoundEntry> found;
  for (const auto& [key, values] : registry) {
    const std::string lower = Lower(key);
    const size_t at = lower.find(Lower(std::string(UninstallPath())));
    if (at == std::string::npos || values.empty()) continue;
    const std::string name = key.substr(at + UninstallPath().size());
    if (name.find('\\') != std::string::npos) continue;
    FoundEntry entry{key, values};
    if (Lower(name) == Lower(title) || Lower(name) == Lower(OwnEntryKey(title)) ||
        ValueText(entry, entry_value::kDisplayName) == title) {
      found.push_back(entry);
    }
  }
  return found;
}

// "C:\x\uninstall y.exe" -quiet -> {"C:\x\uninstall y.exe", "-quiet"}.
std::vector<std::string> SplitCommand(const std::string& command) {
  // Quotes toggle quoting and are dropped, and a space inside quotes stays in the word. Runs of
  // spaces make no empty words, but "" makes one, because any is set by the quote. Only the space
  // character separates words; tabs do not.
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// Used once per check through CheckPackage; it holds references to the options, the progress
// callback and the report, so these must outlive it.
class Checker {
 public:
  Checker(const CheckOptions& options, const std::function<void(const std::string&)>& progress,
          CheckReport& report)
      : options_(options), progress_(progress), report_(report) {}

  std::optional<Failure> Run();

 private:
  // Ends the previous stage first, so its time is recorded before stage_ changes; every Check and
  // run after this is filed under the new name.
  void BeginStage(const std::string& stage) {
    EndStage();
    stage_ = stage;
    stage_start_ = steady_clock::now();
    progress_(stage);
  }
  void EndStage() {
    // With no stage open nothing is recorded, so Finish may call this after the last stage has
    // already ended.
    if (stage_.empty()) return;
    report_.stages.push_back({stage_, std::chrono::duration<double>(steady_clock::now() - stage_start_).count()});
    stage_.clear();
  }
  // Before the first BeginStage, stage_ is empty and the check is filed under "".
  void Check(const std::string& name, bool ok, const std::string& evidence) {
    report_.Add(stage_, name, ok, evidence);
  }
  // What the administrator's installation left, for the stages after it.
  struct Installed {
    Snapshot before;     // the prefix before it
    Snapshot installed;  // and after it
    // Run replaces this with the entry UpgradeStage finds, so the removal uses the entry as it
    // stands after the upgrade.
    std::optional<FoundEntry> entry;
    std::string screensaver;  // a copy of the installed screensaver, or ""
    std::string uninstaller;  // a copy of the uninstaller the entry names, or ""
  };

  // The manifest, the CA, Wine and the helper the options name or the
  // package needs.
  std::optional<Failure> FindInputs();
  std::optional<Failure> PrepareWork();
  // The prefix and its box, the architecture probed, the box's protections
  // reported.
  std::optional<Failure> StartSession();
  std::optional<Failure> ProbeArchitecture();
  // The stages, each beginning its part of the report. The standard user's
  // installation and removal return the prefix before it.
  Snapshot StandardUserStage(const std::string& package);
  Installed AdministratorStage(const std::string& package);
  // Runs the installed screensaver; the prefix after it.
  Snapshot ScreensaverStage(const Installed& installed);
  // Installs over the installation; its entry as then found.
  std::optional<FoundEntry> UpgradeStage(const std::string& package, const Snapshot& ran);
  // Runs the program with `arguments` and -log, records the run and checks
  // its exit code, its windows and (`settled`) what it left running.
  ProgramRun RunQuiet(const std::string& what, std::vector<std::string> arguments, bool check_processes);
  std::optional<FoundEntry> CheckEntry(const Snapshot& snapshot, bool expect_user_root);
  void CheckKeyName(const FoundEntry& entry, const std::string& key_name);
  void CheckManifest(const FoundEntry& entry);
  void Remove(const std::optional<FoundEntry>& entry, const Snapshot& before);
  void RecordMade(const Snapshot& before, const Snapshot& after);
  void JudgePlace(const Snapshot& before, const Snapshot& installed,
                  const std::optional<FoundEntry>& entry);
  void CheckSignatures(const std::string& uninstaller, const std::string& screensaver);
  std::string KeepInstalledScreensaver(const Snapshot& before, const Snapshot& installed);
  void Finish();

  const CheckOptions& options_;
  const std::function<void(const std::string&)>& progress_;
  CheckReport& report_;
  PackageFacts facts_;
  // The files the screensaver wrote under the user's application data
  // while it ran (app_data_writes.h).
  std::vector<std::string> app_data_writes_;
  ManifestEntry manifest_;
  WineTools tools_;
  // The host path found by FindHelper; StartSession replaces it with the path Share gives inside
  // the session.
  std::string helper_;
  std::string work_;
  // True only for a folder made by MakeTemporaryFolder; Finish then removes all of it.
  bool temporary_work_ = false;
  // An interrupted check leaves no prefix: the box ends first, then this goes.
  std::unique_ptr<RemovedTreeOnInterrupt> removed_on_interrupt_;
  std::unique_ptr<WineSession> session_;
  std::string stage_;
  steady_clock::time_point stage_start_;
  // Numbers the logs in run order, e.g. the first is "logs/1-standard user installation.log".
  int run_number_ = 0;
};

std::optional<Failure> Checker::PrepareWork() {
  std::error_code error;
  if (!options_.keep.empty()) {
    // A relative --keep is made absolute, so the work folder does not depend on the current folder
    // later.
    work_ = std::filesystem::absolute(options_.keep).lexically_normal().string();
    std::filesystem::create_directories(work_, error);
    // On error is_empty returns false, so a folder that cannot be made or read is refused as not
    // empty.
    if (!std::filesystem::is_empty(work_, error)) {
      return Failure{kExitUsage, "check: --keep " + Quoted(options_.keep) + " must be a new or empty folder"};
    }
  } else {
    work_ = MakeTemporaryFolder("saverpack-check-");
    if (work_.empty()) return BadInput("check: cannot make a work folder: " + SystemErrorText());
    temporary_work_ = true;
  }
  std::filesystem::create_directories(JoinPath(work_, "logs"), error);
  removed_on_interrupt_ =
      std::make_unique<RemovedTreeOnInterrupt>(temporary_work_ ? work_ : JoinPath(work_, "prefix"));
  return std::nullopt;
}

std::optional<Failure> Checker::ProbeArchitecture() {
  // The helper leaves a file: a Wine that cannot start the program may still
  // end with exit status 0, and say nothing.
  const std::string mark = JoinPath(work_, "probe.txt");
  // The log's size before the probe, so only what the probe adds is read back.
  const size_t logged = ReadWholeFile(JoinPath(work_, "wine.log")).size();
  session_->Run({helper_, "probe", session_->WindowsPath(mark)}, seconds(60));
  std::error_code error;
  if (std::filesystem::exists(mark, error)) return std::nullopt;
  std::string said = ReadWholeFile(JoinPath(work_, "wine.log")).substr(logged);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  // Keeps only the last line. For example, when the probe adds "err: a\nerr: b\n", the trailing
  // newline is stripped and "err: b" is quoted.
  said = said.substr(said.rfind('\n') == std::string::npos ? 0 : said.rfind('\n') + 1);
  const std::string what = facts_.x86 ? "32-bit (x86)" : "64-bit (x64)";
  return Failure{kExitUsage, "check: " + tools_.wine + " does not run " + what +
                                 " Windows programs on this machine (its " + what +
                                 " helper did not run" + (said.empty() ? "" : "; Wine said: " + said) +
                                 "), so it cannot try this package" +
                                 (facts_.x86 ? ": install a Wine that runs 32-bit programs (Debian: "
                                               "wine32 beside wine64 with the i386 architecture "
                                               "added, or a WoW64 Wine) and give it with --wine"
                                             : "")};
}

ProgramRun Checker::RunQuiet(const std::string& what, std::vector<std::string> arguments,
                             bool check_processes) {
  const std::string log = JoinPath(work_, "logs/" + std::to_string(++run_number_) + "-" + what + ".log");
  arguments.push_back(std::string(scrsetup::kLogSwitch));
  // After these two pushes there are always at least two arguments, so arguments[1] exists even
  // when the removal's command splits into nothing.
  arguments.push_back(session_->WindowsPath(log));
  progress_("  running " + arguments[0] + " " + arguments[1]);
  ProgramRun run = session_->Run(arguments, kRunBound);
  std::string command;
  for (const std::string& argument : arguments) {
    if (!command.empty()) command += ' ';
    // Words with a space are quoted for the report only; the run itself gets the words unchanged.
    command += argument.find(' ') != std::string::npos ? "\"" + argument + "\"" : argument;
  }
  std::error_code error;
  report_.runs.push_back({stage_, command, ExitText(run), run.seconds,
                          std::filesystem::exists(log, error) ? log : ""});
  Check(what + " ends with exit code 0", Succeeded(run), "exit code " + ExitText(run));
  Check(what + " shows no window", run.windows.empty(), WindowsText(run.windows));
  if (check_processes) {
    Check(what + " leaves no process running", run.left_running.empty(), ProcessesText(run.left_running));
  }
  return run;
}

std::optional<FoundEntry> Checker::CheckEntry(const Snapshot& snapshot, bool expect_user_root) {
  std::vector<FoundEntry> entries = FindEntries(snapshot.registry, facts_.title);
  std::string keys;
  for (const FoundEntry& entry : entries) keys += (keys.empty() ? "" : "\n") + entry.key;
  // Several entries fail this check, but the following checks go on with the first one found.
  Check("one uninstall entry for \"" + facts_.title + "\"", entries.size() == 1,
        entries.empty() ? "none under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER" : keys);
  if (entries.empty()) return std::nullopt;
  const FoundEntry& entry = entries.front();
  // The root is read from the start of the full key path; anything not under HKEY_CURRENT_USER
  // counts as the machine root.
  const bool user_root = entry.key.rfind("HKEY_CURRENT_USER\\", 0) == 0;
  Check(std::string("the entry is under ") + (expect_user_root ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE"),
        user_root == expect_user_root, entry.key);
  const std::string key_name = entry.key.substr(entry.key.rfind('\\') + 1);
  CheckKeyName(entry, key_name);
  auto value_check = [&](const std::string& name, const std::string& expected) {
    const std::string found = ValueText(entry, name);
    Check(name + " is \"" + expected + "\"", found == expected, found.empty() ? "missing" : found);
  };
  value_check(entry_value::kDisplayName, facts_.title);
  value_check(entry_value::kDisplayVersion, facts_.version);
  value_check(entry_value::kPublisher, facts_.publisher);
  const std::string quiet = ValueText(entry, entry_value::kQuietUninstallString);
  const std::vector<std::string> words = SplitCommand(quiet);
  std::error_code error;
  // The first word must name a regular file once turned into a host path inside the prefix.
  const bool names_file = !words.empty() && std::filesystem::is_regular_file(session_->LinuxPath(words[0]), error);
  Check("QuietUninstallString names the uninstaller with -quiet",
        names_file && words.size() == 2 && words[1] == scrsetup::kQuietSwitch,
        quiet.empty() ? "missing" : quiet + (names_file ? "" : " (no such file)"));
  // The manifest is compared only when --manifest was given; FindInputs has then filled manifest_.
  if (!options_.manifest.empty()) CheckManifest(entry);
  return entry;
}

// The title, or our own key when the UninstallString proves the entry ours:
// it names an uninstaller of ours for this title.
void Checker::CheckKeyName(const FoundEntry& entry, const std::string& key_name) {
  // Anything but our own key must equal the title exactly here, with case, although FindEntries
  // matched it without case.
  if (key_name != OwnEntryKey(facts_.title)) {
    Check("key name is the title", key_name == facts_.title, key_name);
    return;
  }
  const std::vector<std::string> words =
      SplitCommand(ValueText(entry, entry_value::kUninstallString));
  PackageReport uninstaller;
  std::optional<Failure> unread =
      words.empty() ? std::optional<Failure>(BadInput("no UninstallString"))
                    : InspectPackageFile(session_->LinuxPath(words[0]), uninstaller);
  PackageCodePage code_page;
  // Our key passes only if the UninstallString's program reads as an undamaged uninstaller whose
  // decoded Title is this title. Open returns a failure, so !Open means it opened. The && chain
  // stops at the first part that does not hold.
  const bool ours = !unread && uninstaller.kind == scrsetup::PackageKind::kUninstaller &&
                    uninstaller.problems.empty() && !PackageCodePage::Open(kDefaultCodePage, code_page) &&
                    Utf8(code_page.Decode(scrsetup::FieldText(uninstaller.record.Title))) == facts_.title;
  Check("key name is the title, or " + OwnEntryKey(facts_.title) + " with our uninstaller", ours,
        key_name + (ours ? "" : unread ? ": " + unread->message : ": its UninstallString names no uninstaller of this title"));
}

void Checker::CheckManifest(const FoundEntry& entry) {
  const std::string key_name = entry.key.substr(entry.key.rfind('\\') + 1);
  auto compare = [&](const std::string& what, const std::string& expected, const std::string& found) {
    Check("manifest " + what + " \"" + expected + "\" matches the entry", expected == found,
          found.empty() ? "the entry has none" : found);
  };
  // Our own key beside another program's entry is listed too.
  const std::string product_code = key_name == OwnEntryKey(manifest_.product_code) ? key_name : manifest_.product_code;
  compare("ProductCode", product_code, key_name);
  const std::vector<std::string>& codes = manifest_.entry_product_codes;
  compare("AppsAndFeaturesEntries ProductCode",
          std::find(codes.begin(), codes.end(), key_name) != codes.end() ? key_name : manifest_.entry_product_code,
          key_name);
  compare("AppsAndFeaturesEntries DisplayName", manifest_.display_name,
          ValueText(entry, entry_value::kDisplayName));
  compare("AppsAndFeaturesEntries DisplayVersion", manifest_.display_version,
          ValueText(entry, entry_value::kDisplayVersion));
  compare("AppsAndFeaturesEntries Publisher", manifest_.publisher,
          ValueText(entry, entry_value::kPublisher));
}

void Checker::RecordMade(const Snapshot& before, const Snapshot& after) {
  std::string files, links, registry;
  // Only files are listed, each with its size; added folders show through the files in them.
  for (const std::string& path : TreeAdded(before.drive_c, after.drive_c)) {
    const TreeEntry& entry = after.drive_c.at(path);
    if (entry.folder) continue;
    files += (files.empty() ? "" : "\n") + path + " (" + std::to_string(entry.size) + " bytes)";
    if (Lower(path).ends_with(".lnk")) {
      std::optional<std::string> target =
          ShellLinkTarget(ReadWholeFile(JoinPath(session_->prefix(), "drive_c/" + path)));
      links += (links.empty() ? "" : "\n") + path + " -> " + target.value_or("(no target)");
    }
  }
  for (const RegistryItem& item : RegistryAdded(before.registry, after.registry)) {
    registry += (registry.empty() ? "" : "\n") + item.key + (item.value.empty() ? "" : " " + item.value + "=" + item.data);
  }
  // These three are recorded as OK: they describe what the installation made and do not judge it.
  report_.checks.push_back({stage_, "files made", CheckStatus::kOk, files});
  report_.checks.push_back({stage_, "links made", CheckStatus::kOk, links});
  report_.checks.push_back({stage_, "registry keys and values made", CheckStatus::kOk, registry});
}

// Where the installation put the screensaver, and whether the Screen Saver
// settings list it. Wine's programs run elevated, so a machine-scope
// installation may write the system folder in every stage.
void Checker::JudgePlace(const Snapshot& before, const Snapshot& installed,
                         const std::optional<FoundEntry>& entry) {
  report_.checks.push_back(JudgeScreensaverPlace(
      stage_, InstalledScreensavers(before.drive_c, installed.drive_c),
      ListedFolder(facts_.x86, installed.drive_c), {facts_.system_folder, !facts_.user_scope},
      entry ? ValueText(*entry, "DisplayIcon") : ""));
}

// Whether a leftover is one the removal keeps on purpose: an empty folder
// (the installation folder stays), the uninstaller's temporary copy and
// its deletion at the next restart, keys left without values (the
// settings key emptied, the parents of removed keys).
bool KeptOnPurpose(const std::string& path, const FileTree& tree) {
  const std::string lower = Lower(path);
  // A folder is kept on purpose only if no file lies anywhere below it. path must be a key of
  // tree, or at throws; callers pass paths from that same tree.
  if (tree.at(path).folder) {
    for (const auto& [other, entry] : tree) {
      // The trailing "/" stops "a/bc" from counting as being below "a/b".
      if (other.size() > path.size() && other.rfind(path + "/", 0) == 0 && !entry.folder) return false;
    }
    return true;
  }
  // A file is kept on purpose only under a "/temp/" folder, and only if its name contains the
  // temporary copy prefix; both tests ignore case.
  return lower.find("/temp/") != std::string::npos &&
         lower.find(Lower(scrsetup::kTemporaryCopyPrefix)) != std::string::npos;
}

bool KeptOnPurpose(const RegistryItem& item, const RegistrySnapshot& registry) {
  // A key with no value is kept only when it is empty in the snapshot after the removal.
  return item.value == "PendingFileRenameOperations" ||
         (item.value.empty() && IsEmptyKey(registry, item.key));
}

void Checker::Remove(const std::optional<FoundEntry>& entry, const Snapshot& before) {
  if (!entry) {
    Check("removal", false, "no uninstall entry to remove the installation with");
    return;
  }
  // The removal uses the entry's quiet command exactly as written, so a wrong command shows up
  // here as a failed run.
  RunQuiet("removal", SplitCommand(ValueText(*entry, entry_value::kQuietUninstallString)), true);
  const Snapshot after = session_->Take();
  std::string faults, kept;
  std::vector<std::string> left_by_screensaver;
  std::string in_system_folder;
  // Everything added since `before` that is still there is judged. From Run, `before` is the first
  // snapshot of all, so this final removal must also undo the administrator's installation and the
  // upgrade.
  for (const std::string& path : TreeAdded(before.drive_c, after.drive_c)) {
    // A .scr left in the system folder is listed here as well as being judged below.
    if (InSystemFolder(path) && Lower(path).ends_with(".scr")) {
      in_system_folder += (in_system_folder.empty() ? "" : "\n") + path;
    }
    // The screensaver's own writes are judged apart, below.
    if (std::find(app_data_writes_.begin(), app_data_writes_.end(), path) != app_data_writes_.end()) {
      left_by_screensaver.push_back(path);
      continue;
    }
    const bool kept_on_purpose = KeptOnPurpose(path, after.drive_c);
    // A folder that is not empty shows through the files left in it.
    if (after.drive_c.at(path).folder && !kept_on_purpose) continue;
    std::string& list = kept_on_purpose ? kept : faults;
    list += (list.empty() ? "" : "\n") + path;
  }
  for (const RegistryItem& item : RegistryAdded(before.registry, after.registry)) {
    // Registry items have no folder case: each one is either kept on purpose or a fault.
    std::string& list = KeptOnPurpose(item, after.registry) ? kept : faults;
    list += (list.empty() ? "" : "\n") + item.key + (item.value.empty() ? "" : " " + item.value);
  }
  Check("the removal leaves nothing the installation made", faults.empty(), faults);
  Check("the removal leaves no screensaver in the system folder", in_system_folder.empty(),
        in_system_folder.empty() ? "none there" : in_system_folder);
  report_.checks.push_back({stage_, "kept by the removal, as described", CheckStatus::kOk, kept});
  // JudgeAppDataWrites compares what the screensaver wrote with what remains and with the number
  // of leftovers the package says its uninstaller removes.
  if (!app_data_writes_.empty()) {
    report_.checks.push_back(
        JudgeAppDataWrites(stage_, app_data_writes_, left_by_screensaver, facts_.leftovers));
  }
}

// A copy of the screensaver the installation wrote, as removal deletes
// it; empty when none was written.
std::string Checker::KeepInstalledScreensaver(const Snapshot& before, const Snapshot& installed) {
  // Only the first added .scr is copied; a failed copy gives "", like none found.
  for (const std::string& path : TreeAdded(before.drive_c, installed.drive_c)) {
    if (!Lower(path).ends_with(".scr")) continue;
    const std::string copy = JoinPath(work_, "screensaver.scr");
    std::error_code error;
    std::filesystem::copy_file(JoinPath(session_->prefix(), "drive_c/" + path), copy, error);
    return error ? "" : copy;
  }
  return "";
}

// The uninstaller's temporary copy the removals left for deletion at the
// next restart; empty when there is none.
std::string TemporaryUninstallerCopy(const std::string& prefix) {
  std::error_code error;
  // Walks all of drive_c; the first error ends the walk and leaves "".
  for (auto it = std::filesystem::recursive_directory_iterator(JoinPath(prefix, "drive_c"), error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = Lower(it->path().filename().string());
    if (it->is_regular_file(error) &&
        name.find(Lower(scrsetup::kTemporaryCopyPrefix)) != std::string::npos &&
        name.ends_with(".exe")) {
      return it->path().string();
    }
  }
  return "";
}

void Checker::CheckSignatures(const std::string& uninstaller, const std::string& screensaver) {
  const std::optional<std::string> osslsigncode = FindProgram("osslsigncode");
  // The package and the screensaver warn when unsigned; the two uninstaller copies do not. An
  // empty path is passed on as it stands.
  const struct {
    const char* what;
    std::string path;
    bool warn_unsigned;
  } parts[] = {{"the package", options_.package, true},
               {"the installed screensaver", screensaver, true},
               {"the installed uninstaller", uninstaller, false},
               {"the uninstaller's temporary copy", TemporaryUninstallerCopy(session_->prefix()), false}};
  int verified_count = 0;
  for (const auto& part : parts) {
    const SignedPart signed_part{part.what, part.warn_unsigned, ReadFileSignature(part.path)};
    std::optional<VerifyOutcome> verified;
    // osslsigncode runs only when it is on the PATH and NeedsVerifying asks for it; otherwise
    // verified stays empty for JudgeSignature.
    if (osslsigncode && NeedsVerifying(signed_part)) {
      const std::string log =
          JoinPath(work_, "logs/osslsigncode-" + std::to_string(++verified_count) + ".log");
      std::vector<std::string> command{*osslsigncode, "verify"};
      // -CAfile is added only with --ca; FindInputs has already checked that the file opens.
      if (!options_.ca.empty()) command.insert(command.end(), {"-CAfile", options_.ca});
      command.insert(command.end(), {"-in", part.path});
      const std::optional<int> status = RunProgram(command, {{}, log, false, ""}, seconds(60));
      // The log is named only where it is kept.
      verified = VerifyOutcome{status.value_or(-1), options_.keep.empty() ? std::string() : log};
    }
    report_.checks.push_back(JudgeSignature(stage_, signed_part, verified));
  }
}

void Checker::Finish() {
  EndStage();
  // The session ends before its files are removed.
  session_.reset();
  // A temporary folder is removed whole. A kept folder loses its prefix and home only when every
  // check passed. After a failure it is kept whole, so the failed state can be looked at.
  if (temporary_work_) {
    RemoveTree(work_);
    // Gone with the work folder: no path of it is shown.
    for (RunLine& run : report_.runs) run.log.clear();
  } else if (report_.Passed()) {
    RemoveTree(JoinPath(work_, "prefix"));
    RemoveTree(JoinPath(work_, "home"));
    report_.kept = work_ + " (logs)";
  } else {
    report_.kept = work_ + " (prefix and logs)";
  }
}

std::optional<Failure> Checker::Run() {
  report_.package = options_.package;
  // A Failure means the check could not be done at all; failed checks still return nullopt, with
  // the verdict in the report.
  if (std::optional<std::string> refusal = HostCannotRunCheck()) return Failure{kExitUsage, "check: " + *refusal};
  if (auto failure = ReadPackageFacts(options_.package, facts_)) return failure;
  report_.checks.insert(report_.checks.end(), facts_.screensaver.begin(), facts_.screensaver.end());
  if (!facts_.uninstall_entry) {
    // Every later check depends on the entry: one failure says it all.
    report_.Add("package", "the package adds an uninstall entry", false,
                "built without --uninstall-entry: users could not remove it from the list of "
                "programs, the removal cannot be tried, and a catalogue's validation (winget) "
                "needs the entry. Build with --uninstall-entry");
    // Nothing was prepared yet, so there is nothing for Finish to undo.
    return std::nullopt;
  }
  if (auto failure = FindInputs()) return failure;
  if (auto failure = PrepareWork()) return failure;
  if (auto failure = StartSession()) {
    // Finish ends the partly started session and removes or keeps the work folder, as after a full
    // run.
    Finish();
    return failure;
  }
  // The package is made reachable inside the session; this path is what every installation stage
  // runs.
  const std::string package = session_->Share(options_.package);
  const Snapshot first = StandardUserStage(package);  // what every removal is held to
  Installed installed = AdministratorStage(package);
  const Snapshot ran = ScreensaverStage(installed);
  installed.entry = UpgradeStage(package, ran);

  BeginStage("removal");
  Remove(installed.entry, first);

  BeginStage("signatures");
  CheckSignatures(installed.uninstaller, installed.screensaver);

  BeginStage("host");
  std::string outside;
  for (const std::string& write : session_->OutsideWrites()) outside += (outside.empty() ? "" : "\n") + write;
  // Judged last, after every run that could write outside the prefix.
  Check("the package wrote nothing outside its prefix that the check can see", outside.empty(), outside);
  Finish();
  return std::nullopt;
}

std::optional<Failure> Checker::FindInputs() {
  if (!options_.manifest.empty()) {
    // Read first, so a bad manifest is refused before Wine is looked for.
    if (auto failure = ReadManifestEntry(options_.manifest, manifest_)) return failure;
  }
  if (!options_.ca.empty() && !OpenForReading(options_.ca)) {
    return Failure{kExitUsage, "check: --ca " + Quoted(options_.ca) + ": cannot open: " + SystemErrorText()};
  }
  if (auto failure = FindWineTools(options_.wine, options_.display, tools_)) return failure;
  // Needs facts_.x86, so ReadPackageFacts must run before this.
  if (auto failure = FindHelper(facts_.x86, helper_)) return failure;
  // Only x86 packages need a Wine that can run 32-bit programs.
  if (facts_.x86) {
    if (std::optional<std::string> lacking = WineLacks32Bit(tools_.wine)) {
      return Failure{kExitUsage, "check: " + *lacking};
    }
  }
  return std::nullopt;
}

std::optional<Failure> Checker::StartSession() {
  BeginStage("prefix");
  if (auto failure = WineSession::Start(tools_, work_, progress_, session_)) return failure;
  // The helper is shared before the probe runs it inside the session.
  helper_ = session_->Share(helper_);
  if (auto failure = ProbeArchitecture()) return failure;
  for (const BoxProtection& protection : session_->protections()) {
    // A protection that does not hold is reported as not checked, not as failed.
    report_.checks.push_back({stage_, "box: " + protection.what,
                              protection.holds ? CheckStatus::kOk : CheckStatus::kNotChecked, protection.detail});
  }
  session_->NoteOutside();
  return std::nullopt;
}

Snapshot Checker::StandardUserStage(const std::string& package) {
  BeginStage("standard user");
  // The key the package would write under the machine root; denying it and locking Program Files
  // leaves a standard user's installation only the user root, so CheckEntry expects
  // HKEY_CURRENT_USER.
  const std::string entry_key = scrsetup::kUninstallKeys + facts_.title;
  ProgramRun deny = session_->Run({helper_, "deny", entry_key}, seconds(60));
  // The check rests only on the helper's exit code; the denial itself is not read back.
  Check("HKEY_LOCAL_MACHINE\\" + entry_key + " denied", deny.exit_status == 0,
        "by a security descriptor that refuses writes");
  FolderWriteLock lock(session_->ProgramFiles(facts_.x86));
  Check("Program Files unwritable", lock.locked(), lock.locked() ? lock.how() : lock.failure());
  Snapshot before = session_->Take();
  RunQuiet("standard user installation", {package, std::string(scrsetup::kQuietSwitch)}, true);
  const Snapshot installed = session_->Take();
  std::optional<FoundEntry> entry = CheckEntry(installed, true);
  JudgePlace(before, installed, entry);
  Remove(entry, before);
  // Allowed again only after the removal, so the removal also runs with the key still denied.
  session_->Run({helper_, "allow", entry_key}, seconds(60));
  return before;
}

Checker::Installed Checker::AdministratorStage(const std::string& package) {
  BeginStage("administrator");
  Installed result;
  result.before = session_->Take();
  RunQuiet("installation", {package, std::string(scrsetup::kQuietSwitch)}, true);
  result.installed = session_->Take();
  RecordMade(result.before, result.installed);
  // The expected root follows the package's own scope.
  result.entry = CheckEntry(result.installed, facts_.user_scope);
  JudgePlace(result.before, result.installed, result.entry);
  // Taken now, because the removal stage deletes the installed files that the signatures stage
  // checks.
  result.screensaver = KeepInstalledScreensaver(result.before, result.installed);
  if (result.entry) {
    const std::vector<std::string> words =
        SplitCommand(ValueText(*result.entry, entry_value::kUninstallString));
    if (!words.empty()) result.uninstaller = JoinPath(work_, "uninstaller.exe");
    std::error_code error;
    // error is set only when a copy was tried, so a missing UninstallString leaves uninstaller as
    // "".
    if (!words.empty()) std::filesystem::copy_file(session_->LinuxPath(words[0]), result.uninstaller, error);
    if (error) result.uninstaller.clear();
  }
  return result;
}

Snapshot Checker::ScreensaverStage(const Installed& installed) {
  BeginStage("screensaver");
  const std::vector<std::string> screensavers =
      InstalledScreensavers(installed.before.drive_c, installed.installed.drive_c);
  // The first installed screensaver is run, or "" when none was installed. Screenshots are kept
  // only with --keep, as a temporary folder is removed.
  RunScreensaver(*session_, helper_, screensavers.empty() ? "" : screensavers.front(),
                 options_.keep.empty() ? "" : JoinPath(work_, "screenshots"), stage_, report_);
  Snapshot ran = session_->Take();
  std::string written;
  for (const std::string& path : TreeAdded(installed.installed.drive_c, ran.drive_c)) {
    // Only files under the user's application data are collected; Remove judges them apart from
    // the installation's leftovers.
    if (ran.drive_c.at(path).folder || !InUserAppData(path)) continue;
    app_data_writes_.push_back(path);
    written += (written.empty() ? "" : "\n") + path;
  }
  report_.checks.push_back({stage_, "written under the user's application data while it ran",
                            CheckStatus::kOk, written.empty() ? "nothing" : written});
  return ran;
}

std::optional<FoundEntry> Checker::UpgradeStage(const std::string& package, const Snapshot& ran) {
  BeginStage("upgrade");
  RunQuiet("installation over itself", {package, std::string(scrsetup::kQuietSwitch)}, true);
  const Snapshot upgraded = session_->Take();
  std::string added;
  for (const std::string& path : TreeAdded(ran.drive_c, upgraded.drive_c)) {
    // Only paths absent after the screensaver ran count, so files the installation rewrites in
    // place pass.
    if (!ran.drive_c.contains(path)) added += (added.empty() ? "" : "\n") + path;
  }
  Check("the upgrade adds no second copy", added.empty(), added);
  // The entry found after the upgrade is the one the removal stage uses.
  return CheckEntry(upgraded, facts_.user_scope);
}

}  // namespace

std::optional<Failure> CheckPackage(const CheckOptions& options,
                                    const std::function<void(const std::string&)>& progress,
                                    CheckReport& report) {
  // A fresh Checker for each package, so no state carries over from one check to the next.
  return Checker(options, progress, report).Run();
}

}  // namespace saverpack
