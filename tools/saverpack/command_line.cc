/*
 * Parses saverpack's command line and builds its usage and help texts from one table,
 * kCommandTable, in which each row gives a command's name, its plain argument, its OptionRule list
 * and its help paragraphs. ParseCommandLine picks the command by the first argument. Collect then
 * sorts the remaining arguments into options and plain arguments against the row's rules. For
 * commands other than build, each rule's TakeValue writes its value into ParsedCommandLine;
 * build's options become OptionSettings for ComposeBuildOptions or for laying over an INI file.
 * UsageLines, CommandHelp and HelpText walk the same table, so a row appears in parsing, usage and
 * help alike.
 */
#include "saverpack/command_line.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <type_traits>
#include <utility>


namespace saverpack {
namespace {

// Before the option lines of BuildOptionsHelp.
constexpr std::string_view kBuildHelpBeforeOptions =
    "\n"
    "saverpack build writes a setup package: the stub (the installer program)\n"
    "followed by the screensaver, the readme, licence and language blocks and\n"
    "the setup record. OUT is replaced only once the new package is complete.\n"
    "\n";

// After the option lines of BuildOptionsHelp.
constexpr std::string_view kBuildHelpAfterOptions =
    "\n"
    "PACKAGE.ini, a package file, gives the options as 'key = value' lines (UTF-8),\n"
    "the keys being the long option names without \"--\" (\"output\", \"title\",\n"
    "\"uninstall-entry = yes\"); ';' or '#' starts a comment line, and one\n"
    "[package] section may hold them. Paths in it are relative to its folder.\n"
    "Options on the command line replace the file's. 'saverpack init' writes one.\n"
    "\n"
    "Texts on the command line are UTF-8; the readme, licence and language files\n"
    "UTF-8 (a byte order mark is dropped) or UTF-16 with a byte order mark, at\n"
    "most 64 MiB. They are written in the code page, the files with CR LF line\n"
    "ends; a character the code page cannot hold is refused. The byte limits count\n"
    "the bytes in the code page; a text over its limit is refused, never cut.\n"
    "\n"
    "Everything after the stub (screensaver, blocks, and the {tail size} bytes of record\n"
    "and signature) must stay under 2 GiB. After the end signature follows the\n"
    "check block: the CRC-32 of the screensaver and of the blocks and record, and\n"
    "the version, publisher and help link, written in the code page.\n";

constexpr std::string_view kInitHelp =
    "\n"
    "saverpack init writes PACKAGE.ini, a package file with every build option\n"
    "explained, to start from; it never replaces an existing file.\n";

constexpr std::string_view kInspectHelp =
    "\n"
    "saverpack inspect locates a package and reads its record with the\n"
    "installer's own functions, and prints its kind (setup or uninstaller),\n"
    "PackageEnd (where its end signature ends), the file size, the sizes of its\n"
    "parts and every field of the setup record, then any inconsistency found.\n"
    "The record's texts are shown in UTF-8, decoded from the code page\n"
    "(--codepage); a byte the code page does not define shows as\n"
    "\\xNN (in the JSON, as the text \\xNN). The check block after the end\n"
    "signature is shown with the CRC-32 values recomputed from the file; a\n"
    "difference is a problem.\n"
    "\n";

constexpr std::string_view kWingetHelp =
    "\n"
    "saverpack winget writes the three files of a winget manifest (version,\n"
    "defaultLocale en-US, installer; manifest version 1.10.0) for a setup\n"
    "package: PUBLISHER.NAME.yaml, PUBLISHER.NAME.locale.en-US.yaml and\n"
    "PUBLISHER.NAME.installer.yaml. The version and publisher come from the\n"
    "package's check block (build --version and --publisher), the name from\n"
    "its title, the architecture from its stub, the SHA-256 from its bytes.\n"
    "\n";

constexpr std::string_view kCheckHelp =
    "\n"
    "saverpack check tries a setup package as a package catalogue's validation\n"
    "would, on Linux, in a new throwaway Wine prefix with its own virtual X server\n"
    "(Xvfb) and nobody at the screen: it installs with -quiet as a standard user\n"
    "(the uninstall key under HKEY_LOCAL_MACHINE denied, Program Files locked: as\n"
    "root with the immutable flag, otherwise by its permissions) and removes that\n"
    "installation, then installs as an administrator, records what the\n"
    "installation made (files with sizes, registry keys and values, links with\n"
    "their targets, processes left running), checks the uninstall entry (key name,\n"
    "DisplayName, DisplayVersion, Publisher, QuietUninstallString), installs over\n"
    "itself, removes it with the QuietUninstallString and lists what is left.\n"
    "Any window shown during a run fails the check. The signatures of the\n"
    "package, the installed screensaver, the installed uninstaller and its\n"
    "temporary copy are verified with osslsigncode; an unsigned package or\n"
    "screensaver is a warning (Smart App Control and SmartScreen block or warn on\n"
    "unsigned programs), a part signed with an ECC key fails (Smart App Control\n"
    "accepts RSA signatures only). It prints one line per check (ok, FAILED,\n"
    "warning or not checked) with the evidence, the exit code of every run and\n"
    "the time each stage took; progress goes to standard error. Exit status 0\n"
    "when every check holds (warnings aside), 1 when one fails, 2 when Wine, Xvfb or\n"
    "the X library is missing or this Wine cannot run the package's architecture.\n"
    "It runs on Linux only; on Windows the command is refused, as it would install\n"
    "the package on the real machine.\n"
    "\n";

constexpr std::string_view kLanguagesHelp =
    "\n"
    "saverpack languages lists the catalogue of installer translations that\n"
    "build --language CODE takes, with the code page each language's users\n"
    "usually run.\n";

constexpr std::string_view kExitHelp =
    "\n"
    "Exit status: 0 done; 1 bad input (a file or text that cannot go into a\n"
    "package, a wrong line in a package file, a file that is not a package, a\n"
    "check block that does not match, a failed read or write); 2 wrong command\n"
    "line.\n";

// Takes an option's value (empty for a switch), or a command's one plain
// argument, into the parsed command line; the problem in words when the
// value is not one it takes.
using TakeValue = std::optional<std::string> (*)(ParsedCommandLine&, std::string_view);

// TakeValue into the field `Field` of the part `Part` of the parsed command
// line: a switch's bool set, a code page read by ReadCodePage, a text as given.
template <auto Part, auto Field>
std::optional<std::string> Into(ParsedCommandLine& parsed, std::string_view value) {
  // Part picks the options struct and Field picks its member. For example, Into<kInspect,
  // &InspectOptions::json> sets parsed.inspect.json.
  auto& field = (parsed.*Part).*Field;
  using Type = std::remove_reference_t<decltype(field)>;
  // A switch's value is the empty view Collect leaves, and it is ignored here.
  if constexpr (std::is_same_v<Type, bool>) {
    field = true;
  } else if constexpr (std::is_same_v<Type, std::optional<int>>) {
    // ReadCodePage writes the field, and its result is returned as this one's, so a code page text
    // it refuses becomes the problem ParseByRow reports after the option's name.
    return ReadCodePage(value, field);
  } else {
    // Every other field type is taken as a string, copied out of the argument's view.
    field = std::string(value);
  }
  return std::nullopt;
}

// Member pointers given names so they can be template arguments of Into in the tables below.
constexpr auto kInspect = &ParsedCommandLine::inspect;
constexpr auto kWinget = &ParsedCommandLine::winget;
constexpr auto kCheck = &ParsedCommandLine::check;

// An option of inspect, winget or check, or a build option
// (BuildOptionTable): how it is parsed and, but for build's, where its value
// goes and its lines in the usage and help.
struct OptionRule {
  std::string_view name;
  // When true, Collect takes the next argument as the value, whatever it looks like.
  bool takes_value;
  // Checked by MissingRequired, only after every argument is sorted; ParseBuild skips that check.
  bool required;
  // Empty means no short form. Collect only compares arguments of two or more characters, so an
  // empty short name never matches.
  std::string_view short_name = "";
  // Without it, a second use under either spelling is refused, because Collect files each use
  // under the long name.
  bool repeatable = false;
  std::string_view value_name = "";  // shown after the name in the help
  std::string_view help = "";        // the help's description, lines split by '\n'
  TakeValue take = nullptr;          // nullptr for build's: ComposeBuildOptions takes them

  std::string Shown() const { return ShownOptionName(name, short_name); }
};

constexpr OptionRule kInspectOptions[] = {
    {"--json", false, false, "", false, "", "print the report as one JSON object",
     Into<kInspect, &InspectOptions::json>},
    {"--codepage", true, false, "", false, "N | none",
     "the code page the record's texts are decoded from\n"
     "(default {default code page}; \"none\": ASCII only)",
     Into<kInspect, &InspectOptions::code_page>},
    {"--verify", false, false, "", false, "",
     "exit with status 1 and a message on stderr unless\n"
     "the package carries a check block that matches the\n"
     "file (a package built without one, and an\n"
     "uninstaller, cannot be verified)",
     Into<kInspect, &InspectOptions::verify>},
};

// --id and --url are required, so a winget command without either fails before any value is taken.
constexpr OptionRule kWingetOptions[] = {
    {"--id", true, true, "", false, "PUBLISHER.NAME", "the package identifier",
     Into<kWinget, &WingetOptions::identifier>},
    {"--url", true, true, "", false, "URL",
     "the https:// address the package is downloaded from", Into<kWinget, &WingetOptions::url>},
    {"--license", true, false, "", false, "TEXT", "the licence's name (default \"Proprietary\")",
     Into<kWinget, &WingetOptions::license>},
    {"--description", true, false, "", false, "TEXT",
     "the short description (default \"The TITLE\nscreensaver.\")",
     Into<kWinget, &WingetOptions::description>},
    {"--output", true, false, "-o", false, "DIR",
     "the folder the files go to (default: the current\n"
     "one); existing files of those names are replaced",
     Into<kWinget, &WingetOptions::folder>},
    {"--codepage", true, false, "", false, "N | none",
     "the code page the package's texts are written in\n(default {default code page})",
     Into<kWinget, &WingetOptions::code_page>},
};

constexpr OptionRule kCheckOptions[] = {
    {"--manifest", true, false, "", false, "DIR",
     "a winget manifest's folder (saverpack winget -o DIR):\n"
     "the entry must match its ProductCode and\n"
     "AppsAndFeaturesEntries",
     Into<kCheck, &CheckOptions::manifest>},
    {"--json", false, false, "", false, "", "print the report as one JSON document",
     Into<kCheck, &CheckOptions::json>},
    {"--keep", true, false, "", false, "DIR",
     "work in DIR (new or empty) and keep the logs there,\n"
     "and the Wine prefix when a check fails",
     Into<kCheck, &CheckOptions::keep>},
    {"--wine", true, false, "", false, "PROGRAM",
     "the Wine to run (default: wine64 or wine on PATH,\n"
     "else /usr/lib/wine/wine64)",
     Into<kCheck, &CheckOptions::wine>},
    {"--display", true, false, "", false, ":N",
     "an X display to use instead of starting Xvfb", Into<kCheck, &CheckOptions::display>},
    {"--ca", true, false, "", false, "FILE",
     "verify signatures against the CA certificates in FILE\n"
     "(PEM) instead of the system's",
     Into<kCheck, &CheckOptions::ca>},
};

// Every command that does work, once, in the order help shows them: its
// name, its plain argument (shown in the usage, taken by `take_plain`;
// empty for none), its options (build's come from BuildOptionTable) and the
// paragraphs of its help before and after the option lines. Its usage line
// is made from these: the name, the plain argument, each required option
// with its value and each other one in brackets; build, with its many
// options, has lines of its own (`usage`, after "saverpack ", split by '\n').
struct CommandRow {
  // What ParseCommandLine sets as the command when the row's name is the first argument.
  Command command;
  std::string_view name;
  std::string_view plain;
  // Called by ParseByRow with the one plain argument; nullptr where the row takes none.
  TakeValue take_plain;
  // Empty for build, whose rules BuildOptionRules makes, and for init and languages.
  std::span<const OptionRule> options;
  std::string_view help_before;
  std::string_view help_after = "";
  // Set only for build; other rows get a usage line from MadeUsage and Wrapped.
  std::string_view usage = "";
};

// Row order is the order of help, usage and CommandNames, and the final row gets the `last`
// separator there. RowOf falls back to the first row, which is build.
constexpr CommandRow kCommandTable[] = {
    {Command::kBuild, "build", "", nullptr, {}, kBuildHelpBeforeOptions, kBuildHelpAfterOptions,
     "build -o OUT.exe --screensaver FILE.scr --title TEXT [options]\n"
     "build PACKAGE.ini [options]"},
    {Command::kInit, "init", "PACKAGE.ini",
     [](ParsedCommandLine& parsed, std::string_view file) -> std::optional<std::string> {
       // Any text is taken as the file's name; whether it can be written is not checked here.
       parsed.init_file = std::string(file);
       return std::nullopt;
     },
     {}, kInitHelp},
    {Command::kInspect, "inspect", "PACKAGE.exe", Into<kInspect, &InspectOptions::package>,
     kInspectOptions, kInspectHelp},
    {Command::kWinget, "winget", "PACKAGE.exe", Into<kWinget, &WingetOptions::package>,
     kWingetOptions, kWingetHelp},
    {Command::kCheck, "check", "PACKAGE.exe", Into<kCheck, &CheckOptions::package>,
     kCheckOptions, kCheckHelp},
    {Command::kLanguages, "languages", "", nullptr, {}, kLanguagesHelp},
};

// Linear search; kHelp and kVersion have no row and would get build's row. CommandHelp returns
// before asking for those.
const CommandRow& RowOf(Command command) {
  for (const CommandRow& row : kCommandTable) {
    if (row.command == command) return row;
  }
  return kCommandTable[0];  // every command that does work has a row
}

// "build, init, inspect, winget or languages" (with `last` "or"), or with
// `separator` " | ": "build | init | ...".
std::string CommandNames(std::string_view separator, std::string_view last) {
  std::string names;
  for (const CommandRow& row : kCommandTable) {
    // The final row is recognised by its address. With ", " and " or " this gives "build, init,
    // inspect, winget, check or languages".
    if (!names.empty()) names += &row == std::end(kCommandTable) - 1 ? last : separator;
    names += row.name;
  }
  return names;
}

// A command's usage line made from its row (CommandRow).
std::string MadeUsage(const CommandRow& row) {
  std::string usage(row.name);
  if (!row.plain.empty()) (usage += ' ') += row.plain;
  for (const OptionRule& option : row.options) {
    // The short name is shown where there is one, so winget's folder appears as "[-o DIR]".
    std::string given(option.short_name.empty() ? option.name : option.short_name);
    if (option.takes_value) (given += ' ') += option.value_name;
    // Winget's row, for example, gives "winget PACKAGE.exe --id PUBLISHER.NAME --url URL
    // [--license TEXT] [--description TEXT] [-o DIR] [--codepage N | none]".
    usage += option.required ? " " + given : " [" + given + "]";
  }
  return usage;
}

// Eleven characters, so every usage line's text starts at column 11.
constexpr std::string_view kUsageIndent = "  saverpack ";

// A usage line made from a row, after kUsageIndent: broken before an option
// that would reach past the 80th column, the rest indented under the command.
std::string Wrapped(const std::string& usage) {
  std::string wrapped;
  size_t line_start = 0;
  // Counts from the end of kUsageIndent, which MakeUsageLines puts before the first line.
  size_t column = kUsageIndent.size();
  for (size_t start = 0; start < usage.size();) {
    // Each option, bracketed or not, starts with " [" or " -".
    const size_t end = std::min({usage.find(" [", start + 1), usage.find(" -", start + 1),
                                 usage.size()});
    // A piece is never moved when it is the first one on its line, so a piece longer than a line
    // stays whole. In check's line, column 67 plus the 17 characters of " [--wine PROGRAM]" gives
    // 84, so that option starts the next line at column 15.
    if (start > line_start && column + (end - start) > 80) {
      wrapped += '\n';
      wrapped.append(kUsageIndent.size() + 4, ' ');
      column = kUsageIndent.size() + 4;
      // The break replaces the space, so the new line starts with "[" and the column count covers
      // only what is written.
      ++start;  // the option's leading space
      line_start = start;
    }
    wrapped += usage.substr(start, end - start);
    column += end - start;
    start = end;
  }
  return wrapped;
}

std::string MakeUsageLines() {
  std::string lines = "Usage:\n";
  for (const CommandRow& row : kCommandTable) {
    if (row.usage.empty()) {
      lines += std::string(kUsageIndent) + Wrapped(MadeUsage(row)) + "\n";
      continue;
    }
    // The <= lets the last line, which has no '\n' after it, be added too.
    for (size_t start = 0; start <= row.usage.size();) {
      size_t end = row.usage.find('\n', start);
      if (end == std::string_view::npos) end = row.usage.size();
      lines += std::string(kUsageIndent) + std::string(row.usage.substr(start, end - start)) + "\n";
      start = end + 1;
    }
  }
  // Both separators are " | ", so this gives "saverpack help [build | init | inspect | winget |
  // check | languages]".
  lines += "  saverpack help [" + CommandNames(" | ", " | ") + "]\n";
  lines += "  saverpack --version\n";
  return lines;
}

// The options and plain arguments of one command, as given.
struct GivenArguments {
  // Each option is filed under its long name, even when given by its short one, so Find and Has
  // look up long names only.
  std::vector<std::pair<std::string_view, std::string_view>> options;  // name, value
  // Parallel to `options`, so ParseByRow can call each rule's take with the value at the same
  // index.
  std::vector<const OptionRule*> rules;  // each option's rule, in the same order
  std::vector<std::string_view> plain;

  std::optional<std::string_view> Find(std::string_view name) const {
    for (const auto& [given, value] : options) {
      // The first match is returned; only repeatable options can occur more than once.
      if (given == name) return value;
    }
    return std::nullopt;
  }
  bool Has(std::string_view name) const { return Find(name).has_value(); }
};

// Only the parsing fields are copied; help, value name and take stay empty, because build's help
// and values are handled by BuildOptionsHelp and ComposeBuildOptions.
std::vector<OptionRule> BuildOptionRules() {
  std::vector<OptionRule> rules;
  for (const BuildOption& option : BuildOptionTable()) {
    rules.push_back(
        {option.name, option.TakesValue(), option.required, option.short_name, option.repeatable});
  }
  return rules;
}

// For failures that belong to no command; UsageFailure serves those that do.
Failure GeneralUsageFailure(const std::string& problem) {
  return Failure{kExitUsage, problem + "\nRun 'saverpack --help' for usage."};
}

bool IsHelpSwitch(std::string_view argument) { return argument == "--help" || argument == "-h"; }

// The failure for the first required option of `rules` that is not given.
std::optional<Failure> MissingRequired(std::string_view command, std::span<const OptionRule> rules,
                                       const GivenArguments& given) {
  // Rules are checked in table order and only the first missing one is reported.
  for (const OptionRule& rule : rules) {
    if (rule.required && !given.Has(rule.name)) {
      return UsageFailure(command, "option " + rule.Shown() + " is required");
    }
  }
  return std::nullopt;
}

// Sorts `arguments` into options (under their long names) and plain
// arguments; a failure for an unknown or valueless option, or one given
// twice that is not repeatable.
std::optional<Failure> Collect(std::string_view command,
                               std::span<const std::string_view> arguments,
                               std::span<const OptionRule> rules, GivenArguments& given) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // Anything not starting with '-', and a lone "-", is a plain argument.
    if (argument.size() < 2 || argument.front() != '-') {
      given.plain.push_back(argument);
      continue;
    }
    const OptionRule* rule = nullptr;
    for (const OptionRule& candidate : rules) {
      // There is no "--name=value" form: such an argument matches no rule and is an unknown
      // option.
      if (candidate.name == argument || candidate.short_name == argument) rule = &candidate;
    }
    if (rule == nullptr) {
      return UsageFailure(command, "unknown option '" + std::string(argument) + "'");
    }
    // The check is by long name, so "-o a --output b" counts as given twice.
    if (!rule->repeatable && given.Has(rule->name)) {
      return UsageFailure(command, "option " + rule->Shown() + " is given twice");
    }
    std::string_view value;
    if (rule->takes_value) {
      if (i + 1 == arguments.size()) {
        return UsageFailure(command, "option " + rule->Shown() + " needs a value");
      }
      // The value is the next argument even if it starts with '-', and it is not looked at again
      // for options.
      value = arguments[++i];
    }
    given.options.emplace_back(rule->name, value);
    given.rules.push_back(rule);
  }
  return std::nullopt;
}

// Collect, then MissingRequired.
std::optional<Failure> CollectAll(std::string_view command,
                                  std::span<const std::string_view> arguments,
                                  std::span<const OptionRule> rules, GivenArguments& given) {
  // An unknown or doubled option is reported before a missing required one.
  if (auto failure = Collect(command, arguments, rules, given)) return failure;
  return MissingRequired(command, rules, given);
}

// Only Collect runs here, not MissingRequired, because a package file named as the plain argument
// may supply the required options.
std::optional<Failure> ParseBuild(std::span<const std::string_view> arguments,
                                  ParsedCommandLine& parsed) {
  GivenArguments given;
  // The rule vector is a temporary of this statement, so given.rules must not be read after this
  // line; only given.options is used below.
  if (auto failure = Collect("build", arguments, BuildOptionRules(), given)) return failure;
  if (given.plain.size() > 1) {
    return UsageFailure("build", "unexpected argument '" + std::string(given.plain[1]) + "'");
  }
  for (const auto& [name, value] : given.options) {
    // Settings keep the command-line order, so repeated options such as repeatable ones reach
    // ComposeBuildOptions in the order given.
    parsed.build_settings.push_back({std::string(name), std::string(value), ""});
  }
  if (!given.plain.empty()) {
    // With a package file, `build` is left empty here and filled later from the file with these
    // settings laid over it.
    parsed.ini_file = std::string(given.plain[0]);
    return std::nullopt;
  }
  return ComposeBuildOptions(parsed.build_settings, "", parsed.build);
}

// A command other than build, by its row: its options taken in the order
// given, then its one plain argument (none where the row names none).
std::optional<Failure> ParseByRow(const CommandRow& row,
                                  std::span<const std::string_view> arguments,
                                  ParsedCommandLine& parsed) {
  GivenArguments given;
  if (auto failure = CollectAll(row.name, arguments, row.options, given)) return failure;
  // Argument-count problems are reported before any option's value is taken.
  if (row.plain.empty() && !given.plain.empty()) {
    return UsageFailure(row.name, "unexpected argument '" + std::string(given.plain[0]) + "'");
  }
  if (!row.plain.empty() && given.plain.size() != 1) {
    return UsageFailure(row.name, row.command == Command::kInit
                                      ? "name exactly one package file to write"
                                      : "name exactly one package file");
  }
  for (size_t i = 0; i < given.rules.size(); ++i) {
    // Values are taken in the order given. The first one refused ends the parse, with the option's
    // long name before the problem.
    if (auto problem = given.rules[i]->take(parsed, given.options[i].second)) {
      return UsageFailure(row.name, std::string(given.rules[i]->name) + " " + *problem);
    }
  }
  // Every row with a plain argument has a take_plain that never refuses. The count check above
  // guarantees given.plain[0] exists here.
  if (row.take_plain) (void)row.take_plain(parsed, given.plain[0]);
  return std::nullopt;
}

// Only rows of the table are found; "help" and "--version" are handled in ParseCommandLine before
// this lookup.
std::optional<Command> CommandNamed(std::string_view name) {
  for (const CommandRow& row : kCommandTable) {
    if (row.name == name) return row.command;
  }
  return std::nullopt;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
  ParsedCommandLine parsed;
  if (arguments.empty()) {
    parsed.failure = GeneralUsageFailure("no command given");
    return parsed;
  }
  std::string_view first = arguments[0];
  // --version counts only as the first argument. The command is set even when arguments follow,
  // and the failure is kept with it.
  if (first == "--version") {
    parsed.command = Command::kVersion;
    if (arguments.size() > 1) parsed.failure = GeneralUsageFailure("--version takes no arguments");
    return parsed;
  }
  if (first == "help" || IsHelpSwitch(first)) {
    if (arguments.size() > 1) {
      std::optional<Command> topic = CommandNamed(arguments[1]);
      // "help help" fails too, because help has no row.
      if (!topic || arguments.size() > 2) {
        parsed.failure =
            GeneralUsageFailure("help: name one command, " + CommandNames(", ", " or "));
        return parsed;
      }
      // parsed.command stays kHelp; help_topic alone says which help to show, and with no topic it
      // stays kHelp for all.
      parsed.help_topic = *topic;
    }
    return parsed;
  }
  std::optional<Command> command = CommandNamed(first);
  if (!command) {
    parsed.failure = GeneralUsageFailure("unknown command '" + std::string(first) + "'");
    return parsed;
  }
  std::span<const std::string_view> rest(arguments.begin() + 1, arguments.end());
  // A help switch anywhere after the command wins over every other argument, even where it would
  // be an option's value, as in "build --title --help".
  for (std::string_view argument : rest) {
    if (IsHelpSwitch(argument)) {
      parsed.help_topic = *command;
      return parsed;
    }
  }
  parsed.command = *command;
  parsed.failure = *command == Command::kBuild ? ParseBuild(rest, parsed)
                                               : ParseByRow(RowOf(*command), rest, parsed);
  return parsed;
}

std::string_view UsageLines() {
  // Built once on the first call and kept for the program's life, so the returned view stays
  // valid.
  static const std::string lines = MakeUsageLines();
  return lines;
}

std::string CommandHelp(Command command) {
  if (command == Command::kHelp || command == Command::kVersion) return "";
  const CommandRow& row = RowOf(command);
  std::string help(row.help_before);
  // Build's rows have no options, so its option lines come from BuildOptionsHelp between its two
  // paragraphs.
  if (command == Command::kBuild) help += BuildOptionsHelp();
  for (const OptionRule& option : row.options) {
    help += OptionHelpLines(option.short_name, option.name, option.value_name, option.help);
  }
  // WithFacts runs over the whole text, braced marks such as {default code page} in option help
  // included.
  return WithFacts(help + std::string(row.help_after));
}

std::string_view CommandName(Command command) { return RowOf(command).name; }

std::span<const Command> Commands() {
  static const auto commands = [] {
    // The array has one slot per row, so it never holds kHelp or kVersion.
    std::array<Command, std::size(kCommandTable)> all{};
    for (size_t i = 0; i < all.size(); ++i) all[i] = kCommandTable[i].command;
    return all;
  }();
  // The span views the static array and stays valid for the program's life.
  return commands;
}

std::string_view ExitStatusHelp() { return kExitHelp; }

std::string HelpText(Command topic) {
  std::string text = "saverpack: builds and inspects Screensaver Setup packages.\n\n";
  text += UsageLines();
  for (Command command : Commands()) {
    // With topic kHelp every command's help is added; a topic such as kVersion matches no command
    // and adds none.
    if (topic == Command::kHelp || topic == command) text += CommandHelp(command);
  }
  text += kExitHelp;
  return text;
}

}  // namespace saverpack
