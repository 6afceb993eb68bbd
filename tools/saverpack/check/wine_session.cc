/*
 * Finds Wine's tools first, then builds a session in a fixed order. The X display comes first
 * because the box is opened with that display's socket, then the box because every tool runs
 * wrapped by it, and the prefix last. Every program shares the environment from Environment() and
 * sends its output to wine.log in the work folder. Run() tells the new processes apart by their
 * WINEPREFIX and gathers the windows through the display watch. NoteOutside() must come before
 * OutsideWrites(), which compares against the tree it stored. The destructor stops the wineserver
 * through the box before it drops the box, the watch and Xvfb.
 */
#include "saverpack/check/wine_session.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "saverpack/check/wine_setup.h"
#include "saverpack/host/host_path.h"
#include "saverpack/host/interrupt_cleanup.h"
#include "saverpack/text/unicode_text.h"

namespace saverpack {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

// kBootBound bounds only wineboot -i; kToolBound bounds every other helper command and also the
// wait for Xvfb's display number.
constexpr seconds kBootBound{180};
constexpr seconds kToolBound{60};
// How long what a program started may go on once the program has ended
// (a removal's temporary copy deletes the uninstaller in this time).
constexpr seconds kSettleBound{5};
// Run() polls the running program this often, and polls what it left running five times less
// often.
constexpr milliseconds kPollPause{20};
// The drive that shows the work folder: the only way between the check and
// the programs besides C:.
constexpr char kWorkDrive[] = "w:";
// What the check itself writes in the work folder, outside the prefix.
const std::set<std::string> kCheckFiles{"prefix", "wine.log", "xvfb.log", "export.reg", "probe.txt",
                                        "uninstaller.exe", "package", "screensaver.scr",
                                        "screenshots"};

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A program of the tried package's own, not Wine's: Wine's services run
// from C:\windows, the server and loader from the host's Wine folder. A
// program may show its path quoted, or relative as it was started.
bool IsPackageProcess(const HostProcess& process) {
  // Examples: `"C:\Program Files\a\b.exe" /s` counts as the package's;
  // `c:\windows\system32\services.exe` does not; `/usr/bin/wineserver` does not, because its first
  // word contains "wine"; `setup.exe` as started counts.
  std::string command = Lower(process.command_line);
  if (!command.empty() && command.front() == '"') command.erase(0, 1);
  // A host path: only its first word is looked at, so arguments that mention wine do not matter.
  if (!command.empty() && command.front() == '/') {
    return command.substr(0, command.find(' ')).find("wine") == std::string::npos;
  }
  return !(command.size() > 3 && command[1] == ':' && command.compare(2, 9, "\\windows\\") == 0);
}

double SecondsSince(steady_clock::time_point start) {
  return std::chrono::duration<double>(steady_clock::now() - start).count();
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A missing or unreadable file gives an empty string.
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The socket of X display ":N" (or ":N.S"); "" for another form.
std::string DisplaySocket(const std::string& display) {
  // For ":7.0" the text up to the dot gives "7", hence /tmp/.X11-unix/X7. ":12" has no dot, so
  // npos-1 keeps the whole rest, "12". "host:0" and ":" give "".
  if (display.size() < 2 || display[0] != ':') return "";
  const std::string number = display.substr(1, display.find('.') - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return "";
  return "/tmp/.X11-unix/X" + number;
}

}  // namespace

std::optional<Failure> FindWineTools(const std::string& wine_option, const std::string& display,
                                     WineTools& tools) {
  std::optional<std::string> wine;
  // A --wine that is given must resolve; there is no fallback to PATH when it does not.
  if (!wine_option.empty()) {
    wine = FindProgram(wine_option);
    if (!wine) return Failure{kExitUsage, "check: --wine " + Quoted(wine_option) + " is no program that can be run"};
  }
  // Each candidate is tried only while none has been found, so the first one that resolves wins.
  for (const char* name : {"wine64", "wine", "/usr/lib/wine/wine64"}) {
    if (!wine) wine = FindProgram(name);
  }
  if (!wine) {
    return Failure{kExitUsage,
                   "check: no Wine found (wine64 or wine on PATH, or --wine PROGRAM): install "
                   "your distribution's Wine (Debian: apt-get install wine64)"};
  }
  // Absolute: the programs run in the prefix's drive C:, not here.
  tools.wine = std::filesystem::absolute(*wine).lexically_normal().string();
  wine = tools.wine;
  const std::string folder = FolderOf(*wine);
  // For wine64, wineserver64 is tried before wineserver in the same folder; for a plain wine the
  // list holds wineserver twice.
  const std::string suffix = FileNameOf(*wine).ends_with("64") ? "64" : "";
  for (const std::string& name : {"wineserver" + suffix, std::string("wineserver")}) {
    if (tools.wineserver.empty() && FindProgram(JoinPath(folder, name))) {
      tools.wineserver = JoinPath(folder, name);
    }
  }
  // PATH is searched only when no wineserver sits beside Wine.
  if (tools.wineserver.empty()) {
    if (auto server = FindProgram("wineserver")) tools.wineserver = *server;
  }
  if (tools.wineserver.empty()) {
    return Failure{kExitUsage, "check: no wineserver beside " + Quoted(*wine) +
                                   " or on PATH: install your distribution's Wine completely"};
  }
  tools.display = display;
  // When a display is given, Xvfb is not needed and tools.xvfb stays empty.
  if (display.empty()) {
    std::optional<std::string> xvfb = FindProgram("Xvfb");
    if (!xvfb) {
      return Failure{kExitUsage,
                     "check: no X server for Wine's windows: install Xvfb (Debian: apt-get "
                     "install xvfb), or give --display :N"};
    }
    tools.xvfb = *xvfb;
  }
  return std::nullopt;
}

WineSession::WineSession(WineTools tools, std::string work)
    : tools_(std::move(tools)), work_(std::move(work)), prefix_(JoinPath(work_, "prefix")) {}

WineSession::~WineSession() {
  // wineserver -k runs through the box, so it must come before box_ is reset; it is skipped when
  // the persistent server never started.
  if (server_started_) RunTool({tools_.wineserver, "-k"}, kToolBound);
  // Whatever is left, Windows or native, ends with the box.
  box_.reset();
  // The window watch is dropped before the X server it watches is killed.
  watch_.reset();
  xvfb_.Kill();
}

StartOptions WineSession::Options() const {
  // Tools start in the work folder; Run() moves its programs to drive C:.
  StartOptions options{Environment(), JoinPath(work_, "wine.log"), false, ""};
  options.folder = work_;
  return options;
}

std::optional<int> WineSession::RunTool(const std::vector<std::string>& command, seconds bound) {
  return RunProgram(box_->Wrap(command, work_), Options(), bound);
}

std::optional<Failure> WineSession::Start(const WineTools& tools, const std::string& work,
                                          const std::function<void(const std::string&)>& progress,
                                          std::unique_ptr<WineSession>& session) {
  // The session goes to the caller before any step runs, so after a failing step the destructor
  // still stops whatever had started.
  session.reset(new WineSession(tools, work));
  progress(tools.display.empty() ? "starting a virtual X server (Xvfb)" : "using display " + tools.display);
  // OpenBox needs display_ for the X socket, and MakePrefix runs its tools through the box, so the
  // order is fixed.
  if (auto failure = session->StartDisplay()) return failure;
  if (auto failure = session->OpenBox()) return failure;
  progress("making a new Wine prefix (wineboot -i; this takes a while)");
  return session->MakePrefix();
}

std::optional<Failure> WineSession::StartDisplay() {
  display_ = tools_.display;
  if (display_.empty()) {
    StartOptions options;
    options.output_file = JoinPath(work_, "xvfb.log");
    options.capture_output = true;
    std::vector<std::string> command{tools_.xvfb};
    for (std::string& argument : XvfbArguments(1)) command.push_back(std::move(argument));
    xvfb_ = StartProgram(command, options);
    // Xvfb's first output line is taken as its display number ("7" gives ":7"); no line within
    // kToolBound, or an empty one, counts as a failure to start.
    std::optional<std::string> number = xvfb_.started() ? xvfb_.ReadLine(kToolBound) : std::nullopt;
    if (!number || number->empty()) {
      return Failure{kExitUsage, "check: Xvfb (" + tools_.xvfb + ") did not start; see " +
                                     options.output_file};
    }
    display_ = ":" + *number;
    xvfb_interrupt_ = std::make_unique<EndedOnInterrupt>(-xvfb_.pid(), xvfb_.pid());
  }
  std::string failure;
  // An own Xvfb and a given display alike must be watchable; otherwise WatchDisplay's reason
  // becomes the failure.
  watch_ = WatchDisplay(display_, failure);
  if (!watch_) return Failure{kExitUsage, "check: " + failure};
  return std::nullopt;
}

std::optional<Failure> WineSession::OpenBox() {
  std::error_code error;
  // Both folders are made before the box opens; errors here are ignored.
  std::filesystem::create_directories(JoinPath(work_, "home"), error);
  std::filesystem::create_directories(JoinPath(work_, "package"), error);
  box_ = HostBox::Open({work_, DisplaySocket(display_)});
  if (std::optional<std::string> refusal = box_->GiveWorkFolder()) return Failure{kExitUsage, "check: " + *refusal};
  // A Wine wrapped in a script that itself needs root (one that mounts a
  // 32-bit environment, say) cannot run as the box's user: then it runs as
  // the caller, and the report says so.
  if (box_->owner() && RunTool({tools_.wine, "--version"}, kToolBound) != 0) {
    box_->KeepCallersUser(Quoted(tools_.wine) +
                          " --version fails as that user (a Wine that needs root to start): it runs as the caller");
  }
  return std::nullopt;
}

std::vector<std::string> WineSession::Environment() const {
  std::vector<std::string> environment = WineEnvironment(prefix_, JoinPath(work_, "home"));
  environment.insert(environment.end(), {"DISPLAY=" + display_,
                                         // Wine's server goes to the box's own /tmp: where the
                                         // caller's TMPDIR points the box's user may not write
                                         // (and some Wine builds fail on any TMPDIR).
                                         "TMPDIR", "WINEARCH=win64"});
  return environment;
}

std::optional<Failure> WineSession::MakePrefix() {
  // wineserver -w waits for the server that wineboot started to end; it runs before wineboot's
  // status is checked, so a failed boot still waits.
  std::optional<int> booted = RunTool({tools_.wine, "wineboot", "-i"}, kBootBound);
  RunTool({tools_.wineserver, "-w"}, kToolBound);
  if (booted != 0) {
    return Failure{kExitUsage, "check: " + tools_.wine + " could not make a prefix (wineboot -i); see " +
                                   Options().output_file};
  }
  // Drives are closed only after wineboot has made dosdevices; the names removed in this first
  // pass are not reported.
  CloseDrives();
  MakeProfileFoldersReal(prefix_);
  // wineserver -p keeps one server running between programs; the destructor kills it only when
  // this call succeeded.
  server_started_ = RunTool({tools_.wineserver, "-p"}, kToolBound) == 0;
  std::vector<std::string> no_crash_dialog{tools_.wine};
  for (std::string& argument : NoCrashDialogCommand()) no_crash_dialog.push_back(std::move(argument));
  RunTool(no_crash_dialog, kToolBound);
  return std::nullopt;
}

std::vector<std::string> WineSession::CloseDrives() {
  // Z: (the host's /), the devices (d::, com1...): anything but C: and W:
  // would show a program what lies outside the work folder.
  std::vector<std::string> removed;
  const std::string devices = JoinPath(prefix_, "dosdevices");
  std::error_code error;
  // Every entry in dosdevices except c: is removed, including z:, d:: and com1. w: stays only when
  // it already links to the work folder; otherwise it is removed and made again.
  for (const auto& item : std::filesystem::directory_iterator(devices, error)) {
    const std::string name = Lower(item.path().filename().string());
    if (name == "c:" || (name == kWorkDrive && std::filesystem::read_symlink(item.path(), error) == work_)) continue;
    std::filesystem::remove(item.path(), error);
    removed.push_back(name);
  }
  // When w: was kept, this creation fails and the error is ignored, so the existing link stays.
  std::filesystem::create_directory_symlink(work_, JoinPath(devices, kWorkDrive), error);
  return removed;
}

std::string WineSession::WindowsPath(const std::string& linux_path) const {
  // With work "/w", "/w/package/a.exe" gives the relative path "package/a.exe", then
  // "w:\package/a.exe", and finally "W:\package\a.exe".
  const std::string relative = std::filesystem::relative(std::filesystem::absolute(linux_path), work_).string();
  std::string path = std::string(kWorkDrive) + "\\" + relative;
  path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string WineSession::Share(const std::string& host_file) {
  // Every shared file lands in work/package under its own name, overwriting an earlier file of
  // that name; a failed copy returns "" before the box is given anything.
  const std::string copy = JoinPath(work_, "package/" + FileNameOf(host_file));
  std::error_code error;
  std::filesystem::copy_file(host_file, copy, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return "";
  box_->Give(copy);
  return WindowsPath(copy);
}

FileTree WineSession::Outside() const {
  FileTree tree;
  std::error_code error;
  // add lists a folder's whole tree under the name it is shown by.
  auto add = [&](const std::string& root, const std::string& shown) {
    for (const auto& [path, entry] : ReadFileTree(root)) tree[JoinPath(shown, path)] = entry;
  };
  for (const auto& item : std::filesystem::directory_iterator(work_, error)) {
    const std::string name = item.path().filename().string();
    // The check's own files are skipped, so only what the programs left in the work folder shows.
    if (kCheckFiles.contains(name)) continue;
    // A symlink is never descended into; a directory reached through one is listed as a single
    // entry.
    if (item.is_directory(error) && !item.is_symlink(error)) {
      tree[JoinPath(work_, name)] = {true, 0};
      add(item.path().string(), JoinPath(work_, name));
    } else {
      tree[JoinPath(work_, name)] = {false, item.is_regular_file(error) ? item.file_size(error) : 0};
    }
  }
  // The box's own /tmp but Wine's server folder and the X socket.
  for (const std::string& folder : {std::string("/tmp"), std::string("/dev/shm")}) {
    // A /tmp or /dev/shm that the box does not map to a host folder is skipped.
    const std::string host = box_->HostPathOf(folder);
    if (host.empty()) continue;
    for (const auto& item : std::filesystem::directory_iterator(host, error)) {
      const std::string name = item.path().filename().string();
      const std::string shown = JoinPath(folder, name);
      // Wine's server folders (.wine-*), the X socket folder, the work folder itself and any
      // folder holding it are left out; the box's entries record only whether they are folders,
      // each with size 0.
      if (name.starts_with(".wine-") || name == ".X11-unix" || work_ == shown || work_.starts_with(shown + "/")) continue;
      tree["(the box's) " + JoinPath(folder, name)] = {item.is_directory(error), 0};
      if (item.is_directory(error)) add(item.path().string(), "(the box's) " + JoinPath(folder, name));
    }
  }
  return tree;
}

void WineSession::NoteOutside() { outside_before_ = Outside(); }

std::vector<std::string> WineSession::OutsideWrites() {
  std::vector<std::string> writes;
  const FileTree now = Outside();
  for (const std::string& path : TreeAdded(outside_before_, now)) {
    // Logs the check asked for ("-log W:\logs\N-what.log").
    if (path.starts_with(JoinPath(work_, "logs/")) && path.ends_with(".log") &&
        path.find('/', work_.size() + 6) == std::string::npos && !now.at(path).folder) {
      continue;
    }
    // Folders are reported with a trailing slash.
    writes.push_back(path + (now.at(path).folder ? "/" : ""));
  }
  // Wine makes its serial and parallel ports (com1 -> /dev/ttyS0) again
  // when it starts: removed again, but no write of the package's.
  for (const std::string& drive : CloseDrives()) {
    if (drive.find(':') != std::string::npos) writes.push_back("the drive " + drive + " (removed again)");
  }
  return writes;
}

std::string WineSession::LinuxPath(const std::string& windows_path) const {
  // The first two characters, the drive letter and colon, are dropped whatever the letter. So
  // "C:\Program Files\x" gives prefix/drive_c/Program Files/x, and two or fewer characters give
  // drive_c itself.
  std::string rest = windows_path.size() > 2 ? windows_path.substr(2) : "";
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return JoinPath(prefix_, "drive_c") + rest;
}

std::string WineSession::ProgramFiles(bool x86) const {
  return JoinPath(prefix_, x86 ? "drive_c/Program Files (x86)" : "drive_c/Program Files");
}

std::vector<HostProcess> WineSession::Processes() const {
  // A process counts as the prefix's when its environment holds this exact WINEPREFIX.
  return ProcessesWithEnvironment("WINEPREFIX=" + prefix_);
}

std::string WineSession::wine_log() const { return JoinPath(work_, "wine.log"); }

ProgramRun WineSession::Run(const std::vector<std::string>& arguments, seconds bound,
                            const std::string& wine_debug) {
  ProgramRun run;
  std::set<int> before;
  // Processes already running are noted, so only those started during this run are waited for and
  // reported.
  for (const HostProcess& process : Processes()) before.insert(process.pid);
  // Windows gathered before this run are taken and dropped, so run.windows holds only this run's
  // windows.
  watch_->Take();
  std::vector<std::string> command{tools_.wine};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const auto start = steady_clock::now();
  // Started on drive C:, so that even a relative path lands in the prefix.
  StartOptions options = Options();
  options.folder = JoinPath(prefix_, "drive_c");
  if (!wine_debug.empty()) {
    // Every existing WINEDEBUG entry is removed first, so the given one is the only one.
    std::erase_if(options.environment,
                  [](const std::string& word) { return word.starts_with("WINEDEBUG="); });
    options.environment.push_back("WINEDEBUG=" + wine_debug);
  }
  ChildProgram child = StartProgram(box_->Wrap(command, options.folder), options);
  // The watch is updated every kPollPause until the program ends or the bound passes; a program
  // that never started skips the loop.
  while (child.started() && !child.Poll() && steady_clock::now() - start < bound) {
    watch_->Update();
    std::this_thread::sleep_for(kPollPause);
  }
  child.Kill();
  run.exit_status = child.Poll();
  // A Poll result of -1 after Kill is stored as no exit status, the case of a program stopped at
  // the bound.
  if (run.exit_status == -1) run.exit_status.reset();
  run.seconds = SecondsSince(start);
  auto started_by_run = [&] {
    std::vector<HostProcess> found;
    for (const HostProcess& process : Processes()) {
      if (!before.contains(process.pid) && IsPackageProcess(process)) found.push_back(process);
    }
    return found;
  };
  const auto ended = steady_clock::now();
  // For up to kSettleBound after the program ends, new package processes are looked for every 100
  // ms; left_running holds what the last look found, and is empty when they all ended.
  while (!(run.left_running = started_by_run()).empty() && steady_clock::now() - ended < kSettleBound) {
    watch_->Update();
    std::this_thread::sleep_for(kPollPause * 5);
  }
  // Taken last, the windows include those shown while the started processes settled.
  run.windows = watch_->Take();
  return run;
}

RegistrySnapshot WineSession::Export(const std::string& root) {
  const std::string file = JoinPath(work_, "export.reg");
  std::error_code error;
  // The old export is removed first, so a failed reg export cannot leave the previous root's keys
  // to be read as this one's.
  std::filesystem::remove(file, error);
  RunTool({tools_.wine, "reg", "export", root, WindowsPath(file), "/y"}, kToolBound);
  std::u32string characters;
  if (ReadUnicode(ReadWholeFile(file), characters)) return {};
  return ParseRegistryExport(Utf8(characters));
}

Snapshot WineSession::Take() {
  Snapshot snapshot;
  // HKLM is read first and HKCU is merged into it.
  snapshot.registry = Export("HKLM");
  snapshot.registry.merge(Export("HKCU"));
  snapshot.drive_c = ReadFileTree(JoinPath(prefix_, "drive_c"));
  return snapshot;
}

}  // namespace saverpack
