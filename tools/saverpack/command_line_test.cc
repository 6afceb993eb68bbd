/*
 * Checks the command-line parser. Each malformed command line must give a usage failure with exit
 * status 2, with the problem named and a closing pointer to that command's help. Well-formed lines
 * for build, check, inspect, winget and init must fill the matching fields of ParsedCommandLine.
 * Parse, Build, Without and Appended assemble argument vectors; Build gives a valid build line
 * that the cases then break or extend. Further tests hold the usage lines and the help text to the
 * option table and the declared constants, and check that -h, --help and help reach the right
 * topic.
 */
#include "saverpack/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/setup_record.h"

namespace saverpack {
namespace {

using Arguments = std::vector<std::string>;

// The views point into `arguments`, so they stay valid for the whole ParseCommandLine call.
ParsedCommandLine Parse(const Arguments& arguments) {
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  return ParseCommandLine(views);
}

// A build command line that parses, with `extra` appended.
Arguments Build(const Arguments& extra = {}) {
  // The three options whose absence the parser rejects (-o, --screensaver, --title), plus --stub.
  // Each is a name followed by its value, so Without can drop any one of them as a pair.
  Arguments arguments = {"build",         "-o",    "out.exe", "--stub", "setup.exe",
                         "--screensaver", "a.scr", "--title", "Aurora"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

// `arguments` without the option `name` and its value.
Arguments Without(Arguments arguments, const std::string& name) {
  // Each match removes two elements, the name and the value after it. The bound i + 1 < size keeps
  // that second element in range, so a name standing last is left in place.
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == name) arguments.erase(arguments.begin() + i, arguments.begin() + i + 2);
  }
  return arguments;
}

// Used to add --stub back with an empty value after Without removed the valid one. Appending it to
// Build() directly would trip the "given twice" check before the empty-name check.
Arguments Appended(Arguments arguments, const Arguments& extra) {
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

// Every way a command line is wrong: exit status 2, the problem named, and
// the way to the usage of the command it concerns.
TEST(CommandLineTest, UsageErrors) {
  // One broken command line per case. `problem` is only a substring the message must contain:
  // several cases give just the quoted value and leave the rest of the wording free.
  struct Case {
    Arguments arguments;
    std::string problem;
    std::string usage;  // the help command the message ends with
  } cases[] = {
      {{}, "no command given", "saverpack --help"},
      {{"pack"}, "unknown command 'pack'", "saverpack --help"},
      {{"help", "pack"},
       "help: name one command, build, init, inspect, winget, check or languages",
       "saverpack --help"},
      {{"help", "build", "inspect"}, "help: name one command", "saverpack --help"},
      {{"--version", "build"}, "--version takes no arguments", "saverpack --help"},
      {Build({"--license-mode", "256"}), "--license-mode '256' is not a number from 0 to 255",
       "saverpack build --help"},
      {Build({"--license-mode", "-1"}), "--license-mode '-1'", "saverpack build --help"},
      {Build({"--license-mode", "2x"}), "--license-mode '2x'", "saverpack build --help"},
      {Without(Build(), "-o"), "option -o (--output) is required", "saverpack build --help"},
      {Without(Build(), "--screensaver"), "option --screensaver is required",
       "saverpack build --help"},
      {Without(Build(), "--title"), "option --title is required", "saverpack build --help"},
      {Appended(Without(Build(), "--stub"), {"--stub", ""}), "--stub needs a file name",
       "saverpack build --help"},
      {Build({"--arch", "x86_64"}), "--arch 'x86_64' is neither x86 nor x64",
       "saverpack build --help"},
      {Build({"--scope", "User"}), "--scope 'User' is neither machine nor user",
       "saverpack build --help"},
      {Build({"--frobnicate"}), "unknown option '--frobnicate'", "saverpack build --help"},
      {Build({"--web"}), "option --web needs a value", "saverpack build --help"},
      {Build({"--version"}), "option --version needs a value", "saverpack build --help"},
      {Build({"--title", "Again"}), "option --title is given twice", "saverpack build --help"},
      {Build({"--output", "again.exe"}), "option -o (--output) is given twice",
       "saverpack build --help"},
      {Build({"--codepage", "437"}),
       "--codepage '437' is not a supported code page (874, 932, 936, 949, 950, 1250 to 1258, "
       "or none)",
       "saverpack build --help"},
      {Build({"--codepage", "cp1252"}), "--codepage 'cp1252'", "saverpack build --help"},
      {{"build", "a.ini", "b.ini"}, "unexpected argument 'b.ini'", "saverpack build --help"},
      {{"build", "a.ini", "--skip-folder-page", "--skip-folder-page"},
       "option --skip-folder-page is given twice", "saverpack build --help"},
      {{"inspect", "a.exe", "--codepage", "65001"}, "--codepage '65001' is not a supported",
       "saverpack inspect --help"},
      {{"inspect"}, "name exactly one package file", "saverpack inspect --help"},
      {{"inspect", "a.exe", "b.exe"}, "name exactly one package file", "saverpack inspect --help"},
      {{"inspect", "a.exe", "--yaml"}, "unknown option '--yaml'", "saverpack inspect --help"},
      {{"inspect", "a.exe", "--json", "--json"}, "option --json is given twice",
       "saverpack inspect --help"},
      {{"winget", "a.exe", "--url", "https://example.org/a.exe"}, "option --id is required",
       "saverpack winget --help"},
      {{"winget", "--id", "A.B", "--url", "https://x"}, "name exactly one package file",
       "saverpack winget --help"},
      {{"winget", "a.exe", "--id", "A.B", "--url", "https://x", "-o"},
       "option -o (--output) needs a value", "saverpack winget --help"},
      {{"init"}, "name exactly one package file to write", "saverpack init --help"},
      {{"init", "a.ini", "--force"}, "unknown option '--force'", "saverpack init --help"},
      {{"languages", "de"}, "unexpected argument 'de'", "saverpack languages --help"},
      {{"check"}, "name exactly one package file", "saverpack check --help"},
      {{"check", "a.exe", "--keep"}, "option --keep needs a value", "saverpack check --help"},
      {{"check", "a.exe", "--manifest", "m", "--manifest", "n"}, "option --manifest is given twice",
       "saverpack check --help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ParsedCommandLine parsed = Parse(c.arguments);
    // ASSERT ends the whole test at the first line that parses, because the checks below
    // dereference `failure`.
    ASSERT_TRUE(parsed.failure);
    EXPECT_EQ(parsed.failure->exit_code, kExitUsage);
    // This uses find rather than equality, because the message wraps the problem in the command
    // prefix and the usage pointer.
    EXPECT_NE(parsed.failure->message.find(c.problem), std::string::npos)
        << parsed.failure->message;
    // UsageFailure puts the pointer after a newline, so the newline is part of the expected
    // ending. For build the message ends with "\nRun 'saverpack build --help' for usage."
    const std::string ending = "\nRun '" + c.usage + "' for usage.";
    EXPECT_TRUE(parsed.failure->message.ends_with(ending)) << parsed.failure->message;
  }
}

// Each build option is known on the command line under its table row's
// names, switches without a value, the others with one.
TEST(CommandLineTest, EveryBuildOptionOfTheTableParses) {
  // Walks BuildOptionTable, so a row added to it is tested without a new case here.
  for (const BuildOption& option : BuildOptionTable()) {
    SCOPED_TRACE(std::string(option.name));
    // The option is first removed under both its names, so adding it again cannot trip "given
    // twice". For the required options, putting it back keeps the line valid.
    Arguments arguments = Without(Build(), std::string(option.name));
    if (!option.short_name.empty()) arguments = Without(arguments, std::string(option.short_name));
    arguments.push_back(std::string(option.name));
    // Options whose values the parser checks get a value it accepts; the UsageErrors cases show
    // --arch, --scope and --codepage rejecting others. Every other option gets the free text
    // "value".
    const std::string value = option.name == "--arch"           ? "x64"
                              : option.name == "--license-mode" ? "0"
                              : option.name == "--codepage"     ? "1250"
                              : option.name == "--scope"        ? "user"
                              : option.name == "--compress"     ? "none"
                              : option.name == "--screensaver-folder" ? "installation"
                              : option.name == "--sign-timeout" ? "30"
                              : option.name == "--sign-screensaver" ? "no"
                              : option.name == "--remove-on-uninstall" ? "%APPDATA%\\Aurora"
                                                                : "value";
    if (option.TakesValue()) arguments.push_back(value);
    ParsedCommandLine parsed = Parse(arguments);
    ASSERT_FALSE(parsed.failure) << parsed.failure->message;
    EXPECT_EQ(parsed.command, Command::kBuild);
    // The option appended last must be the last build setting, stored under the name it was given;
    // a switch is stored with an empty value.
    EXPECT_EQ(parsed.build_settings.back().name, option.name);
    EXPECT_EQ(parsed.build_settings.back().value, option.TakesValue() ? value : "");
  }
}

TEST(CommandLineTest, CheckTakesThePackageAndItsOptions) {
  // --json is a switch standing among options that take values, so the parser must not let it
  // consume the next word; otherwise --keep would be misread.
  ParsedCommandLine parsed = Parse({"check", "a.exe", "--manifest", "m", "--json", "--keep", "k",
                                    "--wine", "/opt/wine", "--display", ":5"});
  ASSERT_FALSE(parsed.failure) << parsed.failure->message;
  EXPECT_EQ(parsed.command, Command::kCheck);
  EXPECT_EQ(parsed.check.package, "a.exe");
  EXPECT_EQ(parsed.check.manifest, "m");
  EXPECT_TRUE(parsed.check.json);
  EXPECT_EQ(parsed.check.keep, "k");
  EXPECT_EQ(parsed.check.wine, "/opt/wine");
  EXPECT_EQ(parsed.check.display, ":5");
  // With no options, json is false and the optional paths stay empty.
  parsed = Parse({"check", "a.exe"});
  ASSERT_FALSE(parsed.failure);
  EXPECT_FALSE(parsed.check.json);
  EXPECT_TRUE(parsed.check.manifest.empty() && parsed.check.keep.empty());
}

TEST(CommandLineTest, InspectAndWingetTakeTheirOptions) {
  // --verify comes before the package name, so options and the positional argument may be mixed.
  // "--codepage none" becomes nullopt rather than a number.
  ParsedCommandLine parsed =
      Parse({"inspect", "--verify", "a.exe", "--codepage", "none", "--json"});
  ASSERT_FALSE(parsed.failure) << parsed.failure->message;
  EXPECT_EQ(parsed.command, Command::kInspect);
  EXPECT_EQ(parsed.inspect.package, "a.exe");
  EXPECT_TRUE(parsed.inspect.json && parsed.inspect.verify);
  EXPECT_EQ(parsed.inspect.code_page, std::nullopt);
  parsed = Parse({"inspect", "a.exe"});
  ASSERT_FALSE(parsed.failure);
  EXPECT_FALSE(parsed.inspect.json || parsed.inspect.verify);
  // Without --codepage, inspect falls back to kDefaultCodePage, which differs from the explicit
  // "none" above.
  EXPECT_EQ(parsed.inspect.code_page, kDefaultCodePage);

  // In winget, -o names the output folder (winget.folder), not an output file as in build.
  parsed = Parse({"winget", "a.exe", "--id", "A.B", "--url", "https://x", "-o", "out",
                  "--license", "MIT", "--description", "D", "--codepage", "1251"});
  ASSERT_FALSE(parsed.failure) << parsed.failure->message;
  EXPECT_EQ(parsed.winget.package, "a.exe");
  EXPECT_EQ(parsed.winget.identifier, "A.B");
  EXPECT_EQ(parsed.winget.url, "https://x");
  EXPECT_EQ(parsed.winget.folder, "out");
  EXPECT_EQ(parsed.winget.license, "MIT");
  EXPECT_EQ(parsed.winget.description, "D");
  EXPECT_EQ(parsed.winget.code_page, 1251);

  parsed = Parse({"init", "a.ini"});
  ASSERT_FALSE(parsed.failure);
  EXPECT_EQ(parsed.init_file, "a.ini");
}

// Each command's usage lines name every option its help lists (build's
// many stand as "[options]"), and so cannot drift from it; none is wider
// than 80 columns.
TEST(CommandLineTest, UsageLinesNameEveryOptionOfTheHelp) {
  // Build is skipped because its usage sums up its many options as "[options]" rather than naming
  // each one.
  const std::string usage(UsageLines());
  for (Command command : Commands()) {
    if (command == Command::kBuild) continue;
    const std::string prefix = "  saverpack " + std::string(CommandName(command)) + " ";
    // The command's usage entry starts at "  saverpack <name> " and runs to the next "\n
    // saverpack ", so wrapped continuation lines are included; the last entry runs to the end. A
    // space is appended so a name at the very end still matches " name ". A command absent from
    // the usage gets an empty line, and then every one of its options fails.
    const size_t at = usage.find(prefix);
    // The command's line and the lines continuing it.
    const std::string line =
        at == std::string::npos ? "" : usage.substr(at, usage.find("\n  saverpack ", at) - at) + " ";
    SCOPED_TRACE(line);
    const std::string help = CommandHelp(command);
    // Visits each line start of the help; only lines beginning "  -" are option lines.
    for (size_t start = 0; start < help.size(); start = help.find('\n', start) + 1) {
      if (help.compare(start, 3, "  -") != 0) continue;
      // "  -o, --output DIR": the name the usage shows is the first one.
      const size_t end = help.find_first_of(", ", start + 2);
      const std::string name = help.substr(start + 2, end - start - 2);
      // An option counts as shown if it stands between spaces, as "[--json]", or as the start of a
      // bracketed group with a value, as "[--codepage N".
      const bool shown = line.find(" " + name + " ") != std::string::npos ||
                         line.find("[" + name + "]") != std::string::npos ||
                         line.find("[" + name + " ") != std::string::npos;
      EXPECT_TRUE(shown) << name;
    }
  }
}

// The help states the facts as they are declared: no placeholder is left.
TEST(CommandLineTest, UsageLinesFitEightyColumns) {
  const std::string usage(UsageLines());
  // Measures each usage line between newlines, newline excluded, so 80 characters is the widest
  // allowed.
  for (size_t start = 0; start < usage.size(); start = usage.find('\n', start) + 1) {
    const size_t end = usage.find('\n', start);
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
  }
}

TEST(CommandLineTest, HelpStatesTheDeclaredFacts) {
  // None of the braced placeholders may survive; the three checks below look for the text that
  // stands in their place.
  const std::string help = HelpText(Command::kHelp);
  for (const char* placeholder :
       {"{code pages}", "{default code page}", "{default folder}", "{tail size}"}) {
    EXPECT_EQ(help.find(placeholder), std::string::npos) << placeholder;
  }
  // kTailSize comes from the package's setup record header, so the help must state the byte count
  // that header declares.
  EXPECT_NE(help.find("the " + std::to_string(scrsetup::kTailSize) + " bytes of record"),
            std::string::npos);
  EXPECT_NE(help.find("(default " + std::to_string(kDefaultCodePage) + ")"), std::string::npos);
  EXPECT_NE(help.find("default \"" + std::string(kDefaultFolder) + "\""), std::string::npos);
}

TEST(CommandLineTest, HelpTopics) {
  struct Case {
    Arguments arguments;
    Command topic;
  } cases[] = {
      {{"--help"}, Command::kHelp},
      {{"-h"}, Command::kHelp},
      {{"help"}, Command::kHelp},
      {{"help", "winget"}, Command::kWinget},
      {{"build", "--frobnicate", "-h"}, Command::kBuild},
      {{"inspect", "--help"}, Command::kInspect},
  };
  // Every help request parses as the help command, not as a failure, with help_topic naming its
  // subject. The build case shows that an unknown option before -h does not stop build's help from
  // being given.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ParsedCommandLine parsed = Parse(c.arguments);
    EXPECT_FALSE(parsed.failure);
    EXPECT_EQ(parsed.command, Command::kHelp);
    EXPECT_EQ(parsed.help_topic, c.topic);
  }
}

}  // namespace
}  // namespace saverpack
