/*
 * Defines every build option once, in a table indexed by BuildOptionId, and derives from it the
 * help text, the INI template and the lookups by name. MergeSettings lays command-line settings
 * over an INI file's. ComposeBuildOptions then turns the merged list into BuildOptions in a fixed
 * order: it checks for required options, copies the plain values, parses the checked values, and
 * reads the leftover paths last. A Settings view answers lookups over the merged list without
 * copying it. A failure names the setting as its source spells it and, for a file, puts its origin
 * first.
 */
#include "saverpack/pack/build_options.h"

#include <algorithm>
#include <charconv>

#include "lang/text.h"
#include "package/leftovers.h"
#include "package/setup_record.h"
#include "saverpack/text/code_page.h"

namespace saverpack {
namespace {

// Rows must stand in BuildOptionId order, which the static_asserts below enforce, because
// OptionName indexes this array by id. Help texts are split at '\n', and one that starts with an
// empty line puts its text under the option; rows with template_live are written active in the INI
// template, the rest behind "; ".
constexpr BuildOption kBuildOptionTable[] = {
    {.id = BuildOptionId::kOutput,
     .name = "--output",
     .short_name = "-o",
     .kind = ValueKind::kPath,
     .required = true,
     .value_name = "OUT.exe",
     .help = "the package to write",
     .template_comment = "The package to write.",
     .template_value = "{name}-setup.exe",
     .template_live = true},
    {.id = BuildOptionId::kArch,
     .name = "--arch",
     .value_name = "x86 | x64",
     .help = "the installer program that ships with saverpack to\n"
             "build on: x86 (the default) runs on every Windows,\n"
             "x64 only on 64-bit Windows",
     .template_comment = "The installer program it is built on: the one that ships with saverpack\n"
                         "for arch (x86 runs on every Windows, x64 only on 64-bit Windows), or\n"
                         "a stub of your own.",
     .template_value = "x86"},
    {.id = BuildOptionId::kStub,
     .name = "--stub",
     .kind = ValueKind::kPath,
     .value_name = "STUB.exe",
     .help = "build on this installer program instead",
     .template_value = "setup.exe"},
    {.id = BuildOptionId::kScreensaver,
     .name = "--screensaver",
     .kind = ValueKind::kPath,
     .required = true,
     .value_name = "FILE.scr",
     .help = "the screensaver; its file name, at most 255 bytes,\n"
             "is the name it is installed under",
     .template_comment = "The screensaver; its file name is the name it is installed under.",
     .template_value = "{name}.scr",
     .template_live = true},
    {.id = BuildOptionId::kTitle,
     .name = "--title",
     .required = true,
     .value_name = "TEXT",
     .help = "the name the installer shows (at most 32 bytes)",
     .template_comment = "The name the installer shows (at most 32 bytes), and its web link.",
     .template_value = "{title}",
     .template_live = true},
    {.id = BuildOptionId::kWeb,
     .name = "--web",
     .value_name = "URL",
     .help = "web address the installer shows as a link\n"
             "(at most 102 bytes)",
     .template_value = "https://example.org/{name}"},
    {.id = BuildOptionId::kReadme,
     .name = "--readme",
     .kind = ValueKind::kPath,
     .value_name = "FILE",
     .help = "text for the readme page",
     .template_comment = "The readme and licence pages; license-mode 0 keeps the licence but hides\n"
                         "its page.",
     .template_value = "readme.txt"},
    {.id = BuildOptionId::kLicense,
     .name = "--license",
     .kind = ValueKind::kPath,
     .value_name = "FILE",
     .help = "text for the licence page",
     .template_value = "license.txt"},
    {.id = BuildOptionId::kLicenseMode,
     .name = "--license-mode",
     .value_name = "N",
     .help = "record value 0 to 255; 1, 2 and 3 show the licence\n"
             "page (default: 1 with --license, otherwise 0)",
     .template_value = "1"},
    {.id = BuildOptionId::kLanguage,
     .name = "--language",
     .kind = ValueKind::kPathOrName,
     .repeatable = true,
     .value_name = "CODE | FILE",
     .help = "the installer's texts: a language of the catalogue\n"
             "(see 'saverpack languages') or a language table\n"
             "file; a value that names an existing file or holds\n"
             "a \"/\", \"\\\" or \".\" is a file\n"
             "several: give it again or separate them with commas\n"
             "(de,fr,ru,ja); the first is the main table, each is\n"
             "written in its own code page, and the installer\n"
             "shows the one of its user's language; a file then\n"
             "names its language: FILE@CODE, FILE@CODE:CODEPAGE\n"
             "or FILE@LLLL:CODEPAGE (a Windows LANGID in hex)",
     .template_comment = "The installer's texts: a language of 'saverpack languages' or a language\n"
                         "table file; and the Windows code page of the users (or none: as given).",
     .template_value = "de"},
    {.id = BuildOptionId::kCodepage,
     .name = "--codepage",
     .value_name = "N | none",
     .help = "the Windows code page the texts are written in,\n"
             "the one the users' Windows runs (default {default code page}):\n"
             "{code pages};\n"
             "\"none\" stores every text and file byte for byte\n"
             "as given",
     .template_value = "{default code page}",
     .template_live = true},
    {.id = BuildOptionId::kTransliterate,
     .name = "--transliterate",
     .kind = ValueKind::kSwitch,
     .help = "write a character the code page lacks as its plain\n"
             "equivalent (en and em dashes as \"-\", curly quotes\n"
             "as straight ones, \"...\" for the ellipsis, a space\n"
             "for a non-breaking one), listing each; any other\n"
             "such character is still refused",
     .template_value = "no"},
    {.id = BuildOptionId::kFolder,
     .name = "--folder",
     .value_name = "TEXT",
     .help = "default installation folder (at most 250 bytes;\n"
             "default \"{default folder}\")",
     .template_comment = "The default folder, its subfolder, and whether to skip the folder page.",
     .template_value = "{default folder}"},
    {.id = BuildOptionId::kSubfolder,
     .name = "--subfolder",
     .value_name = "TEXT",
     .help = "default subfolder (at most 250 bytes; default: the\n"
             "title)",
     .template_value = "{title}"},
    {.id = BuildOptionId::kSkipFolderPage,
     .name = "--skip-folder-page",
     .kind = ValueKind::kSwitch,
     .help = "do not show the folder page",
     .template_value = "no"},
    {.id = BuildOptionId::kScope,
     .name = "--scope",
     .value_name = "machine | user",
     .help = "machine (the default): install for every user where\n"
             "the user may write the machine's places, else for\n"
             "that user; user: always for the user running it,\n"
             "into their own programs folder, without elevation",
     .template_comment = "Who it installs for: machine (every user, where the user running it may;\n"
                         "that user alone where not) or user (always that user alone, no elevation).",
     .template_value = "machine"},
    {.id = BuildOptionId::kCompress,
     .name = "--compress",
     .value_name = "lzma | none",
     .help = "how the screensaver is stored: lzma (the default)\n"
             "when that makes it at least 1 % smaller, else as it\n"
             "is; none: always as it is",
     .template_comment = "How the screensaver is stored: lzma (smaller downloads) or none.",
     .template_value = "lzma"},
    {.id = BuildOptionId::kScreensaverFolder,
     .name = "--screensaver-folder",
     .value_name = "WHERE",
     .help = "\nsystem (the default): the screensaver goes into\n"
             "the system folder the Screen Saver settings list\n"
             "where the installation may write it, else into the\n"
             "installation folder; installation: always there",
     .template_comment = "Where the screensaver goes: system (listed by the Screen Saver settings\n"
                         "wherever the installation may write there) or installation.",
     .template_value = "system"},
    {.id = BuildOptionId::kUninstallEntry,
     .name = "--uninstall-entry",
     .kind = ValueKind::kSwitch,
     .help = "add the screensaver to the system's uninstall list",
     .template_comment = "What the installation registers (yes or no).",
     .template_value = "yes",
     .template_live = true},
    {.id = BuildOptionId::kProgramGroup,
     .name = "--program-group",
     .kind = ValueKind::kSwitch,
     .help = "create a program group in the Start menu",
     .template_value = "yes",
     .template_live = true},
    {.id = BuildOptionId::kDesktopShortcut,
     .name = "--desktop-shortcut",
     .kind = ValueKind::kSwitch,
     .help = "create a shortcut on the desktop",
     .template_value = "no",
     .template_live = true},
    {.id = BuildOptionId::kRemoveOnUninstall,
     .name = "--remove-on-uninstall",
     .repeatable = true,
     .value_name = "PATH",
     .help = "\nwhat the screensaver writes under its user's\n"
             "%APPDATA% or %LOCALAPPDATA% (its settings), removed\n"
             "by the uninstaller for the user who runs it: a file,\n"
             "or a folder with all it holds (%APPDATA%\\Aurora);\n"
             "give it again for each",
     .template_comment = "What the screensaver writes under its user's %APPDATA% or %LOCALAPPDATA%,\n"
                         "removed for the user who uninstalls it; one line for each.",
     .template_value = "%APPDATA%\\{title}"},
    {.id = BuildOptionId::kVersion,
     .name = "--version",
     .value_name = "TEXT",
     .help = "the screensaver's version, for the uninstall entry",
     .template_comment = "The uninstall entry's version, publisher and support link; saverpack\n"
                         "winget takes the version and publisher from them.",
     .template_value = "1.0"},
    {.id = BuildOptionId::kPublisher,
     .name = "--publisher",
     .value_name = "TEXT",
     .help = "who publishes it, for the uninstall entry",
     .template_value = "Example Ltd."},
    {.id = BuildOptionId::kHelpLink,
     .name = "--help-link",
     .value_name = "URL",
     .help = "its support address, for the uninstall entry",
     .template_value = "https://example.org/{name}/help"},
    {.id = BuildOptionId::kSign,
     .name = "--sign",
     .value_name = "COMMAND",
     .help = "sign the screensaver, the uninstallers the installer\n"
             "writes and the package: COMMAND runs through the shell (sh -c;\n"
             "cmd /c on Windows) with {file} replaced by the\n"
             "quoted path of a file to sign in place",
     .template_comment = "Signs the screensaver, the uninstallers the installer writes and the\n"
                         "package (RSA keys: Smart App Control takes no other); {file} is\n"
                         "the file to sign in place (cmd /c on Windows, sh -c elsewhere).",
     .template_value = "osslsigncode sign -pkcs12 author.pfx -pass PASSWORD -in {file} "
                       "-out {file}.signed && mv {file}.signed {file}"},
    {.id = BuildOptionId::kSignScreensaver,
     .name = "--sign-screensaver",
     .value_name = "yes | no",
     .help = "\nwith --sign, sign a copy of the screensaver before\n"
             "packing it (yes, the default); no: pack it as it is,\n"
             "for a screensaver signed elsewhere. One that already\n"
             "carries a signature is always packed as it is",
     .template_value = "yes"},
    {.id = BuildOptionId::kProgress,
     .name = "--progress",
     .kind = ValueKind::kSwitch,
     .help = "show a progress line while the screensaver is coded\n"
             "and while signing runs long, also when the output\n"
             "is no terminal (by default only on a terminal)",
     .template_comment = "A progress line while coding and signing: by default only on a terminal.",
     .template_value = "no"},
    {.id = BuildOptionId::kNoProgress,
     .name = "--no-progress",
     .kind = ValueKind::kSwitch,
     .help = "show no progress line, also on a terminal",
     .template_value = "no"},
    {.id = BuildOptionId::kSignTimeout,
     .name = "--sign-timeout",
     .value_name = "SECONDS",
     .help = "how long one run of the --sign command may take\n"
             "before it is ended and the build fails (default 600)",
     .template_value = "600"},
};

// Calls `line` for each line of `text`, a '\n' between them.
template <typename LineFunction>
void ForEachLine(std::string_view text, LineFunction line) {
  // An empty text still calls line once with an empty line, and a trailing '\n' gives an empty
  // last line: "a\nb\n" yields "a", "b" and "".
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

// "aurora" becomes "Aurora".
std::string Capitalised(std::string_view stem) {
  std::string title(stem);
  // Only an ASCII lowercase first byte changes; an empty stem or one starting with any other byte
  // comes back as it is.
  if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') {
    title[0] = static_cast<char>(title[0] - 'a' + 'A');
  }
  return title;
}

std::optional<int> ParseLicenseMode(std::string_view text) {
  // from_chars must consume the whole text, and the value must fit a byte: "7" gives 7, while
  // "256", "-1", "7x", " 7" and "" all give nullopt.
  int value = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 255) {
    return std::nullopt;
  }
  return value;
}

// A setting's name as its source spells it: "--title" on the command line,
// "title" in an INI file.
std::string Shown(const OptionSetting& setting) {
  // A setting from an INI file carries an origin, and its name loses the leading "--":
  // "--license-mode" is shown as "license-mode".
  return setting.origin.empty() ? setting.name : setting.name.substr(2);
}

Failure SettingFailure(const OptionSetting& setting, const std::string& problem) {
  // A command-line setting fails as a usage error of build; one from a file fails with
  // kExitBadInput, with its origin before the problem.
  if (setting.origin.empty()) return UsageFailure("build", problem);
  return Failure{kExitBadInput, setting.origin + ": " + problem};
}

using Id = BuildOptionId;

// The settings as ComposeBuildOptions reads them, by option.
class Settings {
 public:
  // Holds a reference, so the vector must outlive this view; ComposeBuildOptions keeps both in one
  // scope.
  explicit Settings(const std::vector<OptionSetting>& settings) : settings_(settings) {}

  // A linear scan by name in which the first setting with the option's name wins.
  const OptionSetting* Find(Id id) const {
    for (const OptionSetting& setting : settings_) {
      if (setting.name == OptionName(id)) return &setting;
    }
    return nullptr;
  }
  bool Has(Id id) const { return Find(id) != nullptr; }
  // The value, or empty when not given.
  std::string Text(Id id) const {
    // An empty value and an absent option both give "", so callers that must tell them apart use
    // Find or Optional.
    const OptionSetting* setting = Find(id);
    return setting ? setting->value : std::string();
  }
  // Every value given, in order (a repeatable option).
  std::vector<std::string> All(Id id) const {
    std::vector<std::string> values;
    for (const OptionSetting* setting : Each(id)) values.push_back(setting->value);
    return values;
  }
  // Every setting given, in order (a repeatable option).
  std::vector<const OptionSetting*> Each(Id id) const {
    // Keeps the given order, so the first --language value stays first.
    std::vector<const OptionSetting*> each;
    for (const OptionSetting& setting : settings_) {
      if (setting.name == OptionName(id)) each.push_back(&setting);
    }
    return each;
  }
  // Unlike Text, this tells an absent option (nullopt) apart from an empty value.
  std::optional<std::string> Optional(Id id) const {
    if (const OptionSetting* setting = Find(id)) return setting->value;
    return std::nullopt;
  }

 private:
  const std::vector<OptionSetting>& settings_;
};

// The failure for the first required option not given.
std::optional<Failure> MissingRequired(const Settings& settings, std::string_view ini_file) {
  // Walks the table in row order, so the first missing option by id is the one reported: without
  // --output and --screensaver, only --output is named.
  for (const BuildOption& option : kBuildOptionTable) {
    if (!option.required || settings.Has(option.id)) continue;
    // Without an INI file the failure is a usage error that names the option as typed, such as "-o
    // (--output)".
    if (ini_file.empty()) return UsageFailure("build", "option " + option.Shown() + " is required");
    // With an INI file the message names the key to add and the flag that would also supply it.
    const std::string key(option.Key());
    return Failure{kExitBadInput, std::string(ini_file) + ": no " + key + " given: add a line '" +
                                      key + " = ...' or give " + std::string(option.name)};
  }
  return std::nullopt;
}

// The options taken as given: texts, paths and switches.
void ReadPlainOptions(const Settings& settings, BuildOptions& build) {
  // A missing text comes back empty here; the required options were checked just before, so
  // output, screensaver and title are each present, though possibly empty.
  build.output = settings.Text(Id::kOutput);
  build.stub = settings.Text(Id::kStub);
  build.screensaver = settings.Text(Id::kScreensaver);
  build.title = settings.Text(Id::kTitle);
  build.web_address = settings.Text(Id::kWeb);
  build.readme = settings.Optional(Id::kReadme);
  build.license = settings.Optional(Id::kLicense);
  build.language = settings.All(Id::kLanguage);
  // The folder falls back to kDefaultFolder only when the option is absent; a folder given as an
  // empty value stays empty.
  build.folder = settings.Optional(Id::kFolder).value_or(std::string(kDefaultFolder));
  // Title is read first because the subfolder defaults to it: --title Aurora with no --subfolder
  // gives the subfolder "Aurora".
  build.subfolder = settings.Optional(Id::kSubfolder).value_or(build.title);
  // A switch is on by presence alone; its value is not looked at here.
  build.skip_folder_page = settings.Has(Id::kSkipFolderPage);
  build.transliterate = settings.Has(Id::kTransliterate);
  build.add_uninstall_entry = settings.Has(Id::kUninstallEntry);
  build.create_program_group = settings.Has(Id::kProgramGroup);
  build.create_desktop_shortcut = settings.Has(Id::kDesktopShortcut);
  // Each one overrides progress only when given; ReadCheckedOptions refuses both at once, and
  // until then --no-progress wins.
  if (settings.Has(Id::kProgress)) build.progress = true;
  if (settings.Has(Id::kNoProgress)) build.progress = false;
  build.display_version = settings.Text(Id::kVersion);
  build.publisher = settings.Text(Id::kPublisher);
  build.help_link = settings.Text(Id::kHelpLink);
  // The origin travels with the command so that Build can show a sign command taken from a file
  // before it runs.
  if (const OptionSetting* sign = settings.Find(Id::kSign)) {
    build.sign_command = sign->value;
    build.sign_origin = sign->origin;
  }
}

// The --remove-on-uninstall values, each a leftover (package/leftovers.h)
// in its own spelling: "/" taken for "\", the variable in capitals.
std::optional<Failure> ReadLeftovers(const Settings& settings, BuildOptions& build) {
  std::vector<std::string> leftovers;
  scrsetup::CodePageLeadBytes utf8_has_none(0);  // UTF-8 never hides an ASCII byte
  for (const OptionSetting* each : settings.Each(Id::kRemoveOnUninstall)) {
    const OptionSetting& setting = *each;
    std::string text = setting.value;
    // Slashes become backslashes before the check, so "%APPDATA%/Aurora" is tested as
    // "%APPDATA%\Aurora".
    std::replace(text.begin(), text.end(), '/', '\\');
    // The failure quotes the value as given, before the slashes were changed.
    if (auto problem = scrsetup::LeftoverProblem(text, utf8_has_none)) {
      return SettingFailure(setting, Shown(setting) + " '" + setting.value + "' " + *problem);
    }
    // The stored form is the leftover's own spelling, so two values typed differently can compare
    // equal below.
    const std::string spelled = scrsetup::LeftoverText(*scrsetup::ParseLeftover(text, utf8_has_none));
    // Duplicates after spelling are dropped and the first is kept, so the limit below counts
    // distinct leftovers.
    if (std::find(leftovers.begin(), leftovers.end(), spelled) == leftovers.end()) {
      leftovers.push_back(spelled);
    }
  }
  // Going past kMaxLeftovers is a usage failure even when the values come from an INI file.
  if (leftovers.size() > scrsetup::kMaxLeftovers) {
    return Failure{kExitUsage, std::string(OptionName(Id::kRemoveOnUninstall)) + " is given " +
                                       std::to_string(leftovers.size()) +
                                   " times; a package lists at most " +
                                   std::to_string(scrsetup::kMaxLeftovers) +
                                   ": name the folders that hold the files"};
  }
  build.remove_on_uninstall = std::move(leftovers);
  return std::nullopt;
}

// The options whose values are checked: --stub, --arch, --license-mode
// (after --license, its default), --sign-timeout and --codepage.
std::optional<Failure> ReadCheckedOptions(const Settings& settings, BuildOptions& build) {
  // A stub given with an empty value is refused; an absent one leaves build.stub empty from
  // ReadPlainOptions.
  if (const OptionSetting* stub = settings.Find(Id::kStub); stub && stub->value.empty()) {
    return SettingFailure(*stub, Shown(*stub) + " needs a file name");
  }
  if (const OptionSetting* output = settings.Find(Id::kOutput)) {
    const std::string& path = output->value;
    // A path ending in a separator names a folder: "out/" is refused, as is "", while "out/a.exe"
    // passes.
    if (path.empty() || path.back() == '/' || path.back() == '\\') {
      return SettingFailure(*output, Shown(*output) + " needs the name of the package file to "
                                     "write" + (path.empty() ? "" : ", not a folder ('" + path + "')"));
    }
  }
  // A command made only of spaces and tabs counts as empty.
  if (const OptionSetting* sign = settings.Find(Id::kSign);
      sign && sign->value.find_first_not_of(" \t") == std::string::npos) {
    return SettingFailure(*sign, Shown(*sign) + " needs the command that signs {file}");
  }
  if (const OptionSetting* sign_screensaver = settings.Find(Id::kSignScreensaver)) {
    if (sign_screensaver->value != "yes" && sign_screensaver->value != "no") {
      return SettingFailure(*sign_screensaver, Shown(*sign_screensaver) + " '" +
                                                   sign_screensaver->value +
                                                   "' is neither yes nor no");
    }
    // Set only when the option is given; otherwise build.sign_screensaver keeps the value
    // BuildOptions starts with.
    build.sign_screensaver = sign_screensaver->value == "yes";
  }
  if (settings.Has(Id::kProgress) && settings.Has(Id::kNoProgress)) {
    // The failure points at the --no-progress setting, so any file origin it names is that
    // setting's.
    const OptionSetting& both = *settings.Find(Id::kNoProgress);
    return SettingFailure(both, Shown(both) + " and --progress contradict each other; give one");
  }
  if (const OptionSetting* arch_setting = settings.Find(Id::kArch)) {
    std::optional<StubArch> arch = StubArchNamed(arch_setting->value);
    if (!arch) {
      return SettingFailure(*arch_setting, Shown(*arch_setting) + " '" + arch_setting->value +
                                               "' is neither x86 nor x64");
    }
    build.arch = *arch;
  }
  if (const OptionSetting* scope_setting = settings.Find(Id::kScope)) {
    std::optional<scrsetup::InstallScope> scope = scrsetup::ScopeNamed(scope_setting->value);
    if (!scope) {
      return SettingFailure(*scope_setting, Shown(*scope_setting) + " '" + scope_setting->value +
                                                "' is neither machine nor user");
    }
    build.scope = *scope;
  }
  if (const OptionSetting* compress = settings.Find(Id::kCompress)) {
    std::optional<scrsetup::PayloadMethod> method = CompressionNamed(compress->value);
    if (!method) {
      return SettingFailure(*compress, Shown(*compress) + " '" + compress->value +
                                           "' is neither lzma nor none");
    }
    build.compress = *method;
  }
  if (const OptionSetting* folder = settings.Find(Id::kScreensaverFolder)) {
    std::optional<scrsetup::ScreensaverFolder> named = scrsetup::FolderNamed(folder->value);
    if (!named) {
      return SettingFailure(*folder, Shown(*folder) + " '" + folder->value +
                                         "' is neither system nor installation");
    }
    build.screensaver_folder = *named;
  }
  // Runs after ReadPlainOptions has set build.license: the mode defaults to 1 with a licence and 0
  // without one, and an explicit --license-mode replaces either.
  build.license_mode = build.license ? 1 : 0;
  if (const OptionSetting* mode_setting = settings.Find(Id::kLicenseMode)) {
    std::optional<int> mode = ParseLicenseMode(mode_setting->value);
    if (!mode) {
      return SettingFailure(*mode_setting, Shown(*mode_setting) + " '" + mode_setting->value +
                                               "' is not a number from 0 to 255");
    }
    build.license_mode = *mode;
  }
  if (const OptionSetting* timeout = settings.Find(Id::kSignTimeout)) {
    // The parse is unsigned, so "-5" fails inside from_chars; 0 is refused separately below.
    uint32_t seconds = 0;
    const std::string& text = timeout->value;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Values from 1 to kMaxSignTimeoutSeconds pass; trailing text, as in "60s", fails the end
    // check.
    if (error != std::errc() || end != text.data() + text.size() || seconds == 0 ||
        seconds > kMaxSignTimeoutSeconds) {
      return SettingFailure(*timeout, Shown(*timeout) + " '" + text +
                                          "' is not a number of seconds from 1 to 86400");
    }
    build.sign_timeout_seconds = seconds;
  }
  if (const OptionSetting* code_page = settings.Find(Id::kCodepage)) {
    // ReadCodePage writes build.code_page directly, and "none" empties it; without --codepage it
    // keeps its initial value.
    if (auto problem = ReadCodePage(code_page->value, build.code_page)) {
      return SettingFailure(*code_page, Shown(*code_page) + " " + *problem);
    }
  }
  // Leftovers are read last, so a failure in any other checked option is reported before theirs.
  return ReadLeftovers(settings, build);
}

}  // namespace

// ("--output", "-o") gives "-o (--output)", and ("--title", "") gives "--title".
std::string ShownOptionName(std::string_view name, std::string_view short_name) {
  return short_name.empty() ? std::string(name)
                            : std::string(short_name) + " (" + std::string(name) + ")";
}

std::string BuildOption::Shown() const { return ShownOptionName(name, short_name); }

// Every row stands at its id's place.
constexpr bool RowsInIdOrder() {
  // A compile-time check that row i has id i, the rule that OptionName's indexing depends on.
  for (size_t i = 0; i < std::size(kBuildOptionTable); ++i) {
    if (static_cast<size_t>(kBuildOptionTable[i].id) != i) return false;
  }
  return true;
}
static_assert(RowsInIdOrder(), "kBuildOptionTable's rows are in BuildOptionId's order");
// Together with the order check, this gives every id from 0 up to kSignTimeout exactly one row.
static_assert(std::size(kBuildOptionTable) == static_cast<size_t>(BuildOptionId::kSignTimeout) + 1,
              "every BuildOptionId has its row");

std::span<const BuildOption> BuildOptionTable() { return kBuildOptionTable; }

std::string_view OptionName(BuildOptionId id) {
  // Indexes directly; the static_asserts above make row number id the row for id.
  return kBuildOptionTable[static_cast<size_t>(id)].name;
}

// Matches the long name only, so "-o" is not found here.
const BuildOption* FindBuildOption(std::string_view name) {
  for (const BuildOption& option : kBuildOptionTable) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

std::string OptionHelpLines(std::string_view short_name, std::string_view name,
                            std::string_view value_name, std::string_view help) {
  std::string lines;
  // The left column holds two spaces, then the short name and a comma when there is one, then the
  // long name and the value name, as in "  -o, --output OUT.exe".
  std::string left = "  ";
  if (!short_name.empty()) left += std::string(short_name) + ", ";
  left += name;
  if (!value_name.empty()) {
    left += ' ';
    left += value_name;
  }
  ForEachLine(help, [&](std::string_view line) {
    // An empty first line puts the help under an option too long for its column.
    if (!line.empty()) left.resize(std::max(left.size() + 1, kHelpColumn), ' ');
    lines += left + std::string(line) + "\n";
    left.clear();
  });
  return lines;
}

std::string WithFacts(std::string_view text) {
  // Fills the placeholders that help and template texts use: {code pages} with
  // SupportedCodePagesText(), and the defaults and tail size with their current values.
  std::string filled = scrsetup::ReplaceAll(text, "{code pages}", SupportedCodePagesText());
  filled = scrsetup::ReplaceAll(filled, "{default code page}", std::to_string(kDefaultCodePage));
  filled = scrsetup::ReplaceAll(filled, "{default folder}", kDefaultFolder);
  return scrsetup::ReplaceAll(filled, "{tail size}", std::to_string(scrsetup::kTailSize));
}

// Option after option in table order, each with its placeholders filled before layout.
std::string BuildOptionsHelp() {
  std::string help;
  for (const BuildOption& option : kBuildOptionTable) {
    help += OptionHelpLines(option.short_name, option.name, option.value_name,
                            WithFacts(option.help));
  }
  return help;
}

// After header, each row gets a blank line and its comment lines behind "; " when it has a
// comment, then its key line.
std::string BuildOptionsTemplate(std::string_view header, std::string_view stem) {
  std::string text(header);
  for (const BuildOption& option : kBuildOptionTable) {
    if (!option.template_comment.empty()) {
      text += "\n";
      ForEachLine(option.template_comment,
                  [&text](std::string_view line) { text += "; " + std::string(line) + "\n"; });
    }
    // Facts are filled first, then {name} with the stem and {title} with the capitalised stem: the
    // stem "aurora" turns "{name}.scr" into "aurora.scr" and "{title}" into "Aurora".
    std::string value = scrsetup::ReplaceAll(WithFacts(option.template_value), "{name}", stem);
    value = scrsetup::ReplaceAll(value, "{title}", Capitalised(stem));
    // Rows without template_live get a leading "; ", which leaves them in the file as examples
    // that are not active.
    text += std::string(option.template_live ? "" : "; ") + std::string(option.Key()) + " = " +
            value + "\n";
  }
  return text;
}

std::vector<OptionSetting> MergeSettings(std::vector<OptionSetting> file,
                                         const std::vector<OptionSetting>& command_line) {
  // Command-line settings are laid over the file's one by one, in the order given; file is taken
  // by value and returned as the merged list.
  for (const OptionSetting& setting : command_line) {
    const BuildOption* option = FindBuildOption(setting.name);
    // For a repeatable option, the first command-line value removes every file value (those with
    // an origin) and later ones add to it: file languages de and fr with command line ja, ko give
    // ja, ko.
    if (option && option->repeatable) {
      std::erase_if(file, [&setting](const OptionSetting& s) {
        return s.name == setting.name && !s.origin.empty();
      });
      file.push_back(setting);
      continue;
    }
    // A non-repeatable setting replaces the first one of that name in place, keeping its position,
    // or is appended when the file lacks it.
    auto same = std::find_if(file.begin(), file.end(),
                             [&setting](const OptionSetting& s) { return s.name == setting.name; });
    if (same != file.end()) {
      *same = setting;
    } else {
      file.push_back(setting);
    }
  }
  return file;
}

std::optional<Failure> ComposeBuildOptions(const std::vector<OptionSetting>& settings,
                                           std::string_view ini_file, BuildOptions& build) {
  const Settings given(settings);
  // The required check comes first, so a missing option is reported before any value is read or
  // checked.
  if (auto failure = MissingRequired(given, ini_file)) return failure;
  ReadPlainOptions(given, build);
  return ReadCheckedOptions(given, build);
}

std::optional<std::string> ReadCodePage(std::string_view text, std::optional<int>& code_page) {
  // "none" empties code_page and succeeds; any other text must parse whole as a supported code
  // page, so "12x" or " 1252" fail.
  if (text == "none") {
    code_page.reset();
    return std::nullopt;
  }
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !IsSupportedCodePage(value)) {
    return Quoted(text) + " is not a supported code page (" + SupportedCodePagesText() +
           ", or none)";
  }
  code_page = value;
  return std::nullopt;
}

}  // namespace saverpack
