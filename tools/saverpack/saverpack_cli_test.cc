// The saverpack program as its users run it: build, inspect, help, and
// every refusal, through the native binary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake/pe_image.h"
#include "fake/signed_tables.h"
#include "lang/language_table.h"
#include "package/check_block.h"
#include "package/crc32.h"
#include "package/package_reader.h"
#include "saverpack/host/host_file.h"
#include "saverpack/inspect/package_inspector.h"
#include "saverpack/test_support.h"
#include "saverpack/text/unicode_text.h"
#include "scrsetup_version.h"

namespace saverpack {
namespace {

using Json = nlohmann::json;

// exit_code stays -1 when the shell's wait status shows no normal exit, for example after a
// signal. out and err hold this run's whole standard output and error.
struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Each test gets fresh work_ and outputs_ folders. Captured output goes to outputs_, so it never
// appears among work_'s names, which several tests compare before and after a run.
class SaverpackCliTest : public ::testing::Test {
 protected:
  // A stub, a screensaver and three text files in work_; the package is
  // written to work_/out.exe.
  SaverpackCliTest() {
    // StubBytes wraps the pattern into a stub the default builds accept. The 70000-byte pattern
    // screensaver is no Windows program, which the first test's expected ScreensaverSignature
    // reflects.
    testing::WriteFile(stub_, testing::StubBytes(testing::PatternBytes(2048, 1)));
    testing::WriteFile(screensaver_, testing::PatternBytes(70000, 2));
    testing::WriteFile(readme_, "Read me.\r\n");
    testing::WriteFile(license_, "Licence \"quoted\" \\ \x01.\r\n");
    testing::WriteFile(language_, "[Texts]\r\nNext=Weiter\r\n");
  }

  // SAVERPACK_BINARY is a compile definition naming the binary under test.
  RunResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(SAVERPACK_BINARY, arguments);
  }

  // Joins the program and every argument, each single-quoted, into one shell line, then sends
  // stdout and stderr to two files in outputs_ and reads them back. The files are truncated by
  // each run, so a result never holds an earlier run's text.
  RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::string command = Quote(program);
    for (const std::string& argument : arguments) (command += ' ') += Quote(argument);
    std::string out = outputs_.Path("out"), err = outputs_.Path("err");
    int status = std::system((command + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
    RunResult result;
    // std::system returns a wait status. WIFEXITED is false when the shell was killed instead of
    // exiting, and that case is reported as -1.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = testing::ReadFile(out);
    result.err = testing::ReadFile(err);
    return result;
  }

  // The build arguments for the files above and title "Aurora", with
  // `changes` applied (nullopt removes an option) and `extra` appended.
  std::vector<std::string> BuildArguments(
      const std::map<std::string, std::optional<std::string>>& changes = {},
      const std::vector<std::string>& extra = {}) {
    // Stored, so the tests find each part at its offset; the compression
    // tests take --compress away or set it.
    std::vector<std::pair<std::string, std::string>> options = {
        {"-o", output_},         {"--stub", stub_},       {"--screensaver", screensaver_},
        {"--title", "Aurora"},   {"--compress", "none"}};
    // There are four outcomes for each change: an absent option with a value is appended; a
    // present option with a value is replaced where it stands, keeping its order; a present option
    // with nullopt is erased; an absent option with nullopt changes nothing.
    for (const auto& change : changes) {
      const std::string& name = change.first;
      const std::optional<std::string>& value = change.second;
      auto given = std::find_if(options.begin(), options.end(),
                                [&](const auto& option) { return option.first == name; });
      if (given == options.end() && value) {
        options.emplace_back(name, *value);
      } else if (given != options.end() && value) {
        given->second = *value;
      } else if (given != options.end()) {
        options.erase(given);
      }
    }
    std::vector<std::string> arguments = {"build"};
    // Each option becomes two words, name then value, in the vector's order. Appended options
    // therefore follow the defaults, and extra comes last of all.
    for (const auto& [name, value] : options) arguments.insert(arguments.end(), {name, value});
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
  }

  // Runs `inspect --json` and reads its object; an empty object (and a
  // test failure) when that does not work. It exits 1 exactly when the
  // report lists problems, saying so.
  Json InspectJson(const std::string& package) {
    RunResult result = Run({"inspect", package, "--json"});
    // With allow_exceptions false, bad output yields a discarded value instead of throwing;
    // is_object is false for it.
    Json object = Json::parse(result.out, nullptr, /*allow_exceptions=*/false);
    EXPECT_TRUE(object.is_object()) << "not the expected JSON:\n" << result.out;
    if (!object.is_object()) return Json::object();
    // operator[] inserts null when Problems is missing, and null counts as empty. So a report
    // without the key must exit 0.
    const bool damaged = !object["Problems"].empty();
    EXPECT_EQ(result.exit_code, damaged ? 1 : 0) << result.err;
    if (damaged) {
      EXPECT_NE(result.err.find("the package is damaged; the installer would refuse it"),
                std::string::npos)
          << result.err;
    }
    return object;
  }

  // POSIX single quoting turns each ' into '\'' (close the quote, add an escaped quote, reopen).
  // For example, it's becomes 'it'\''s', so spaces, $ and quotes reach the program as one word.
  static std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }

  // Declared before the path members, which are initialised from it in declaration order.
  testing::TempFolder work_;
  testing::TempFolder outputs_;
  const std::string output_ = work_.Path("out.exe");
  const std::string stub_ = work_.Path("setup.exe");
  const std::string screensaver_ = work_.Path("Aurora.scr");
  const std::string readme_ = work_.Path("readme.txt");
  const std::string license_ = work_.Path("license.txt");
  const std::string language_ = work_.Path("language.txt");
};

int64_t FileSize(const std::string& path) {
  return static_cast<int64_t>(std::filesystem::file_size(path));
}

// This is CRC-32 seeded with 0, the form the report's CRC fields are compared against as text
// through CrcText.
uint32_t Crc(const std::string& bytes) { return scrsetup::Crc32(0, bytes.data(), bytes.size()); }

// Built without a code page, texts are stored as given (here in 1252);
// inspect shows them decoded from 1252, in UTF-8.
TEST_F(SaverpackCliTest, BuildThenInspectShowsEveryFieldAndBlock) {
  // The bytes are in code page 1252. The literal is split after \xab because the D of Deluxe is a
  // hex digit that the escape would otherwise take in.
  const std::string title = "Aur\xe9ola \xab" "Deluxe\xbb";
  // The quotes and the backslash make both inspect forms escape the address when they print it.
  const std::string web = "https://example.org/a?b=\"c\"&d=\\e";
  RunResult build = Run(BuildArguments(
      {{"--title", title},
       {"--web", web},
       {"--readme", readme_},
       {"--license", license_},
       {"--license-mode", "3"},
       {"--language", language_},
       {"--folder", "C:\\Savers"},
       {"--subfolder", "Sub \xe9"},
       {"--codepage", "none"},
       {"--compress", "none"},
       {"--screensaver-folder", "installation"}},
      {"--skip-folder-page", "--uninstall-entry", "--program-group", "--desktop-shortcut"}));
  ASSERT_EQ(build.exit_code, 0) << build.err;
  EXPECT_EQ(build.err, "");

  const int64_t stub = FileSize(stub_), screensaver = FileSize(screensaver_);
  const int64_t readme = FileSize(readme_), license = FileSize(license_),
                language = FileSize(language_);
  // Adds 946 bytes after the extras: the 936-byte record and the 10-byte end signature. PackageEnd
  // is the offset just past that signature.
  const int64_t package = stub + screensaver + readme + license + language + 946;
  const std::string bytes = testing::ReadFile(output_);
  // The tail runs from the end of the stored screensaver through the extras and the record.
  // TailCrc stops 10 bytes before PackageEnd, leaving out the end signature.
  const int64_t tail_start = stub + screensaver;
  // FileSize is PackageEnd plus 36, the check block after the end signature. CoveredLength is the
  // payload part less the 10-byte signature. With --compress none, PayloadCrc and InstalledCrc are
  // taken over the same bytes.
  const Json expected = {
      {"Kind", "setup"},
      {"PackageEnd", package},
      {"FileSize", package + 36},
      {"StubSize", stub},
      {"ScreensaverSize", screensaver},
      {"PayloadSize", package - stub},
      {"ScreensaverFile", "Aurora.scr"},
      {"Title", "Aur\u00e9ola \u00abDeluxe\u00bb"},
      {"WebAddress", web},
      {"AddUninstallEntry", 1},
      {"CreateProgramGroup", 1},
      {"CreateDesktopShortcut", 1},
      {"ExtrasSize", readme + license + language},
      {"ReadmeSize", readme},
      {"LicenseSize", license},
      {"LanguageSize", language},
      {"DefaultFolder", "C:\\Savers"},
      {"DefaultSubfolder", "Sub \u00e9"},
      {"SkipFolderPage", 1},
      {"RecordSignature", "SCRSet.sig"},
      {"RemoveOnUninstall", Json::array()},
      {"LicenseMode", 3},
      {"RecordMarks", 1},
      {"CheckBlock", "present"},
      {"CheckFormatVersion", 1},
      {"CoveredLength", package - stub - 10},
      {"StubCrc", CrcText(Crc(bytes.substr(0, stub)))},
      {"PayloadCrc", CrcText(Crc(bytes.substr(stub, screensaver)))},
      {"TailCrc", CrcText(Crc(bytes.substr(tail_start, package - 10 - tail_start)))},
      {"PayloadMethod", "stored"},
      {"InstalledSize", screensaver},
      {"InstalledCrc", CrcText(Crc(bytes.substr(stub, screensaver)))},
      {"DisplayVersion", ""},
      {"Publisher", ""},
      {"HelpLink", ""},
      {"InstallScope", "machine"},
      {"ScreensaverFolder", "installation"},
      {"CheckMatchesFile", "yes"},
      {"PackageSignature", "unsigned"},
      {"ScreensaverSignature", "none: not a Windows program"},
      {"InstalledNames", Json::parse(R"([
           {"Versions": "Windows 95, 98, Me and NT 4.0", "Name": "Aurora.scr"},
           {"Versions": "Windows 2000, XP, Vista, 7, 8, 10 and 11", "Name": "Aurora.scr"}])")},
      {"Warnings", std::vector<std::string>{}},
      {"Problems", std::vector<std::string>{}},
  };
  // InspectJson also checks that the exit status is 0, because Problems is empty here.
  EXPECT_EQ(InspectJson(output_), expected);
  EXPECT_EQ(FileSize(output_), package + 36);

  // The text form shows the same fields, one "Name  value" line each.
  RunResult text = Run({"inspect", output_});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  Json lines;
  size_t line_start = 0;
  // Each line is a name, a space, then one JSON value. The value keeps the alignment spaces after
  // the first space, and the parser skips that leading whitespace.
  for (size_t end; (end = text.out.find('\n', line_start)) != std::string::npos;
       line_start = end + 1) {
    std::string line = text.out.substr(line_start, end - line_start);
    size_t gap = line.find(' ');
    ASSERT_NE(gap, std::string::npos) << line;
    Json value = Json::parse(line.substr(gap + 1), nullptr, /*allow_exceptions=*/false);
    ASSERT_FALSE(value.is_discarded()) << line;
    lines[line.substr(0, gap)] = value;
  }
  // Overwritten with the expected empty lists, so whatever the text form printed under these names
  // does not take part in the comparison.
  lines["Problems"] = std::vector<std::string>{};
  lines["Warnings"] = std::vector<std::string>{};
  // The text form has a RemoveOnUninstall line for each leftover: none here.
  lines["RemoveOnUninstall"] = Json::array();
  // The text form says the installed names in one sentence.
  EXPECT_EQ(lines["InstalledNames"], "'Aurora.scr' on Windows 95, 98, Me and NT 4.0; 'Aurora.scr' "
                                     "on Windows 2000, XP, Vista, 7, 8, 10 and 11");
  // Replaced only after its sentence form has been checked on its own, so that the whole-object
  // comparison can still cover every other line.
  lines["InstalledNames"] = expected["InstalledNames"];
  EXPECT_EQ(lines, expected) << text.out;
}

// The screensaver goes in LZMA-coded by default, described by the check
// block's Payload field, when the stub's marker names "lzma" and coding
// saves at least 1 %; otherwise it is stored, byte for byte as with
// --compress none, with a note when that was not asked for.
TEST_F(SaverpackCliTest, CompressesTheScreensaverOnlyWhereTheStubCanDecodeIt) {
  // Windows programs whose markers name, or do not name, "lzma" (a stub
  // without a marker is refused: see RefusalsLeaveTheOutputAsItWas).
  const std::string with_lzma = scrsetup::testing::PeImage() + testing::PatternBytes(2048, 1) +
                                "ScrSetupStub:checked,lzma,sysfolder" + std::string(1, '\0');
  const std::string without_lzma = scrsetup::testing::PeImage() + testing::PatternBytes(2048, 1) +
                                   "ScrSetupStub:checked,sysfolder" + std::string(1, '\0');
  // All three stubs are a PE image, pattern filler, then the marker text ended by a NUL. Only the
  // feature list after the colon differs between them.
  const std::string with_blocks = scrsetup::testing::PeImage() + testing::PatternBytes(2048, 1) +
                                  "ScrSetupStub:checked,lzma,lzma-blocks,sysfolder" + std::string(1, '\0');
  // Filled below with the top byte of a linear congruential generator with a fixed seed. The bytes
  // are the same on every run, and LZMA saves too little on them, which the noise cases expect.
  std::string noise(70000, '\0');
  uint32_t state = 99;
  for (char& c : noise) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
  const std::string text = testing::PatternBytes(70000, 2);
  // method defaults to "lzma". Only the lzma-blocks case overrides it, because a stub naming
  // lzma-blocks gets that method in the report.
  struct Case {
    const char* name;
    std::string stub;
    std::string screensaver;
    const char* compress;  // nullptr: not given
    bool coded;
    const char* note;  // a part of the note, or nullptr for none
    const char* method = "lzma";  // when coded
  } cases[] = {
      {"lzma-blocks stub, compressible", with_blocks, text, nullptr, true, nullptr, "lzma-blocks"},
      {"lzma-blocks stub, random bytes", with_blocks, noise, nullptr, false,
       "LZMA saves less than 1 %"},
      {"lzma stub, compressible", with_lzma, text, nullptr, true, nullptr},
      {"lzma stub, asked for", with_lzma, text, "lzma", true, nullptr},
      {"lzma stub, none asked for", with_lzma, text, "none", false, nullptr},
      {"stub without lzma", without_lzma, text, nullptr, false, "its marker does not name"},
      {"stub without lzma, lzma asked for", without_lzma, text, "lzma", false,
       "its marker does not name"},
      {"random bytes", with_lzma, noise, nullptr, false, "LZMA saves less than 1 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(stub_, c.stub);
    testing::WriteFile(screensaver_, c.screensaver);
    // --compress is removed first, so a case with nullptr exercises the default choice.
    std::map<std::string, std::optional<std::string>> changes = {{"--compress", std::nullopt}};
    if (c.compress) changes["--compress"] = c.compress;
    // The uninstall entry is there so that cases without a note can require a completely empty
    // stderr.
    const RunResult build = Run(BuildArguments(changes, {"--uninstall-entry"}));
    ASSERT_EQ(build.exit_code, 0) << build.err;
    if (c.note) {
      EXPECT_NE(build.err.find(std::string("saverpack: note: ")), std::string::npos) << build.err;
      EXPECT_NE(build.err.find(c.note), std::string::npos) << build.err;
    } else {
      EXPECT_EQ(build.err, "");
    }
    const std::string built = testing::ReadFile(output_);
    const Json shown = InspectJson(output_);
    // For a stored payload, InstalledSize and InstalledCrc below still describe the screensaver as
    // installed, which here is byte for byte what was given.
    EXPECT_EQ(shown["PayloadMethod"], c.coded ? c.method : "stored");
    EXPECT_EQ(shown["InstalledSize"], Json(c.screensaver.size()));
    EXPECT_EQ(shown["InstalledCrc"], CrcText(Crc(c.screensaver)));
    EXPECT_EQ(shown["CheckMatchesFile"], "yes");
    if (c.coded) {
      // Coding must at least halve the 70000-byte pattern. Noise is never coded, so it never meets
      // this bound.
      EXPECT_LT(shown["ScreensaverSize"].get<int64_t>(), static_cast<int64_t>(text.size()) / 2);
      EXPECT_EQ(Run({"inspect", output_, "--verify"}).exit_code, 0);
    } else {
      // A stored fallback is rebuilt with an explicit --compress none and must give identical
      // bytes. So falling back and asking for none cannot differ.
      ASSERT_EQ(Run(BuildArguments({{"--compress", "none"}}, {"--uninstall-entry"})).exit_code, 0);
      EXPECT_TRUE(testing::ReadFile(output_) == built);
    }
  }
  // An unknown value is a usage error, so the exit status is 2 and not 1.
  const RunResult wrong = Run(BuildArguments({{"--compress", "zip"}}));
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_NE(wrong.err.find("--compress 'zip' is neither lzma nor none"), std::string::npos)
      << wrong.err;
}

// The progress line: never into a pipe unless asked for (the test reads
// the error output through one), ended by a newline; both switches refuse.
TEST_F(SaverpackCliTest, ShowsProgressOnlyWhereAskedForOffATerminal) {
  // No note and no warning either: an uninstall entry, the installation folder.
  const std::vector<std::string> sound = {"--uninstall-entry", "--screensaver-folder", "installation"};
  // stderr is a file here, not a terminal, so the first build must print nothing at all and the
  // second prints progress only because --progress asks for it.
  const RunResult quiet = Run(BuildArguments({{"--compress", std::nullopt}}, sound));
  ASSERT_EQ(quiet.exit_code, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  std::vector<std::string> with_progress = sound;
  with_progress.push_back("--progress");
  const RunResult shown = Run(BuildArguments({{"--compress", std::nullopt}}, with_progress));
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  // Each update starts with a carriage return so that it overwrites the line, and the last one
  // reads 100 %.
  EXPECT_NE(shown.err.find("\rcoding Aurora.scr: 100 %"), std::string::npos) << shown.err;
  EXPECT_EQ(shown.err.back(), '\n');
  const RunResult both =
      Run(BuildArguments({{"--compress", std::nullopt}}, {"--progress", "--no-progress"}));
  // Giving both switches is a usage error, status 2.
  EXPECT_EQ(both.exit_code, 2);
  EXPECT_NE(both.err.find("contradict"), std::string::npos) << both.err;
}

// The screensaver's folder: "system" by default and where asked, written
// into the check block only for a stub whose marker names "sysfolder"; a
// stub without it gets the installation folder and a note, never a package
// it cannot install; "installation" builds the block as before.
TEST_F(SaverpackCliTest, ScreensaverFolderOnlyWhereTheStubCanInstallIt) {
  // Both stubs carry the checked feature. Only able names sysfolder, which decides whether
  // "system" can reach the check block.
  const std::string able = scrsetup::testing::PeImage() + testing::PatternBytes(2048, 1) +
                           "ScrSetupStub:checked,sysfolder" + std::string(1, '\0');
  const std::string unable = scrsetup::testing::PeImage() + testing::PatternBytes(2048, 1) +
                             "ScrSetupStub:checked" + std::string(1, '\0');
  const std::string ini = work_.Path("aurora.ini");
  struct Case {
    const char* name;
    std::string stub;
    const char* option;  // --screensaver-folder, nullptr: not given
    const char* key;     // the package file's screensaver-folder, nullptr: none
    const char* shown;
    const char* note;  // a part of the note, or nullptr for none
  } cases[] = {
      {"able stub, default", able, nullptr, nullptr, "system", nullptr},
      {"able stub, system", able, "system", nullptr, "system", nullptr},
      {"able stub, installation", able, "installation", nullptr, "installation", nullptr},
      {"able stub, package file", able, nullptr, "installation", "installation", nullptr},
      {"command line over package file", able, "system", "installation", "system", nullptr},
      {"unable stub, default", unable, nullptr, nullptr, "installation",
       "its marker does not name \"sysfolder\"); the screensaver goes into the installation"},
      {"unable stub, installation", unable, "installation", nullptr, "installation", nullptr},
  };
  std::string installation_block;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(stub_, c.stub);
    std::map<std::string, std::optional<std::string>> changes;
    if (c.option) changes["--screensaver-folder"] = c.option;
    // With an uninstall entry, so that no warning joins the note.
    std::vector<std::string> extra = {"--uninstall-entry"};
    if (c.key) {
      // The package file sets only screensaver-folder and is passed after the options. The
      // "command line over package file" case shows that the option still wins.
      testing::WriteFile(ini, std::string("screensaver-folder = ") + c.key + "\n");
      extra.push_back(ini);
    }
    const RunResult build = Run(BuildArguments(changes, extra));
    ASSERT_EQ(build.exit_code, 0) << build.err;
    if (c.note) {
      EXPECT_NE(build.err.find("saverpack: note: "), std::string::npos) << build.err;
      EXPECT_NE(build.err.find(c.note), std::string::npos) << build.err;
    } else {
      EXPECT_EQ(build.err, "");
    }
    const Json shown = InspectJson(output_);
    EXPECT_EQ(shown["ScreensaverFolder"], c.shown);
    EXPECT_EQ(shown["CheckMatchesFile"], "yes");
    const std::string text = Run({"inspect", output_}).out;
    // The leading newline anchors the match to the start of a line.
    const size_t line = text.find("\nScreensaverFolder ");
    ASSERT_NE(line, std::string::npos) << text;
    // Compares the position of the expected value in quotes with the line's first quote. The value
    // must therefore be the first quoted text, closing quote included, so "system" cannot match
    // inside a longer value.
    EXPECT_EQ(text.substr(line, text.find('\n', line + 1) - line).find(
                  "\"" + std::string(c.shown) + "\""),
              text.substr(line, text.find('\n', line + 1) - line).find('"'))
        << text;
  }
  // Only "system" and "installation" are accepted. Anything else is a usage error, status 2.
  const RunResult wrong = Run(BuildArguments({{"--screensaver-folder", "windows"}}));
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_NE(wrong.err.find("--screensaver-folder 'windows' is neither system nor installation"),
            std::string::npos)
      << wrong.err;
}

// The installer reads the blocks where the tool put them, byte for byte.
TEST_F(SaverpackCliTest, BuiltPackageReadsBackThroughTheCore) {
  ASSERT_EQ(Run(BuildArguments(
                    {{"--readme", readme_}, {"--license", license_}, {"--language", language_}}))
                .exit_code,
            0);
  // Reads the output through the installer's own code, the same functions the installer uses,
  // rather than through inspect.
  auto file = OpenForReading(output_);
  ASSERT_TRUE(file);
  auto location = scrsetup::LocatePackage(*file);
  ASSERT_TRUE(location);
  scrsetup::SetupRecord record;
  ASSERT_TRUE(scrsetup::ReadRecord(*file, location->PackageEnd, record));
  auto texts = scrsetup::ReadSetupTexts(*file, location->PackageEnd, record);
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->readme, testing::ReadFile(readme_));
  EXPECT_EQ(texts->license, testing::ReadFile(license_));
  EXPECT_EQ(scrsetup::ReadLanguageText(*file, location->PackageEnd, record),
            testing::ReadFile(language_));
  // The blocks follow the screensaver in the order readme, licence, language, and the raw record
  // comes after them.
  const std::string tail = testing::ReadFile(readme_) + testing::ReadFile(license_) +
                           testing::ReadFile(language_) +
                           std::string(reinterpret_cast<const char*>(&record), sizeof(record));
  // Rebuilds the check block the tool should have written. The covered length is PayloadSize less
  // the 10-byte signature. The payload CRC covers the stored screensaver, the facts are empty
  // because no version, publisher or help link is given, and the folder is system. Concatenated
  // with the other parts, it must equal the output exactly.
  std::optional<std::string> check = scrsetup::EncodeCheckBlock(
      {.covered_length = static_cast<uint32_t>(record.PayloadSize - 10),
       .payload_crc = Crc(testing::ReadFile(screensaver_)),
       .tail_crc = Crc(tail),
       .facts = {},
       .screensaver_folder = scrsetup::ScreensaverFolder::kSystem,
       .stub_crc = Crc(testing::ReadFile(stub_))},
      nullptr);
  ASSERT_TRUE(check);
  EXPECT_EQ(testing::ReadFile(output_), testing::ReadFile(stub_) + testing::ReadFile(screensaver_) +
                                            tail + "Vornex.sig" + *check);
}

// Each limit is reached exactly: a 32-byte title, a 102-byte web address, 250-byte folders and a
// 255-byte file name are all stored whole. One byte more in each is refused in
// RefusalsLeaveTheOutputAsItWas.
TEST_F(SaverpackCliTest, BuildStoresDefaultsAndLongestTexts) {
  const std::string title32(32, 'T'), web102(102, 'w'), text250(250, 'f');
  // 251 letters plus ".scr" make 255 bytes.
  const std::string name255 = std::string(251, 'n') + ".scr";
  testing::WriteFile(work_.Path(name255), "saver");
  struct Case {
    const char* name;
    std::map<std::string, std::optional<std::string>> changes;
    Json fields;
  } cases[] = {
      {"defaults",
       {},
       {{"Title", "Aurora"},
        {"WebAddress", ""},
        {"DefaultFolder", "<Program Files>"},
        {"DefaultSubfolder", "Aurora"},
        {"LicenseMode", 0},
        {"ExtrasSize", 0},
        {"AddUninstallEntry", 0},
        {"CreateProgramGroup", 0},
        {"CreateDesktopShortcut", 0},
        {"SkipFolderPage", 0}}},
      {"licence alone turns mode 1 on", {{"--license", license_}}, {{"LicenseMode", 1}}},
      {"licence kept but page off",
       {{"--license", license_}, {"--license-mode", "0"}},
       {{"LicenseMode", 0}, {"LicenseSize", FileSize(license_)}}},
      {"mode beyond 3 needs no licence", {{"--license-mode", "255"}}, {{"LicenseMode", 255}}},
      {"32-byte title fills its field",
       {{"--title", title32}, {"--web", "next"}},
       {{"Title", title32}, {"WebAddress", "next"}, {"DefaultSubfolder", title32}}},
      {"102-byte web address fills its field", {{"--web", web102}}, {{"WebAddress", web102}}},
      {"250-byte folders",
       {{"--folder", text250}, {"--subfolder", text250}},
       {{"DefaultFolder", text250}, {"DefaultSubfolder", text250}}},
      {"255-byte screensaver name",
       {{"--screensaver", work_.Path(name255)}},
       {{"ScreensaverFile", name255}, {"ScreensaverSize", 5}}},
  };
  // In the defaults case, DefaultSubfolder takes the title and DefaultFolder shows as "<Program
  // Files>". A 32-byte title carries over into the subfolder as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult build = Run(BuildArguments(c.changes));
    ASSERT_EQ(build.exit_code, 0) << build.err;
    Json shown = InspectJson(output_);
    // Only the fields a case names are compared. Every case must still leave the report without
    // problems.
    for (const auto& [name, value] : c.fields.items()) EXPECT_EQ(shown[name], value) << name;
    EXPECT_EQ(shown["Problems"], Json(std::vector<std::string>{}));
  }
}

TEST_F(SaverpackCliTest, RefusalsLeaveTheOutputAsItWas) {
  const std::string setup_package = work_.Path("built.exe");
  const std::string uninstaller = work_.Path("uninstall.exe");
  const std::string huge = work_.Path("huge.scr");
  // Each file ends in an end signature, one of a setup package and one of an uninstaller. The stub
  // check refuses both as packages before it looks for a PE header.
  testing::WriteFile(setup_package, "MZ...Vornex.sig");
  testing::WriteFile(uninstaller, "MZ...ScUnin.sig");
  testing::WriteFile(work_.Path("empty.exe"), "");
  // Sparse: with a one-byte readme the part after the stub is exactly 2 GiB.
  testing::WriteFile(huge, "");
  // The size is 2147483648 - 947 = 2147482701 bytes. With the one-byte readme and the 946 bytes of
  // record and signature, that sums to exactly 2147483648.
  std::filesystem::resize_file(huge, (int64_t{1} << 31) - 946 - 1);
  const std::string one_byte = work_.Path("one.txt");
  testing::WriteFile(one_byte, "1");
  // A folder whose name looks like a program, for the case where the output names a folder.
  std::filesystem::create_directory(work_.Path("folder.exe"));
  // 252 letters plus ".scr" make 256 bytes, one past the longest name accepted.
  const std::string long_name = work_.Path(std::string(252, 'n') + ".scr");
  const std::string chinese_readme = work_.Path("chinese.txt");
  testing::WriteFile(chinese_readme, "Line one\nLine two\r\n\xe4\xb8\xad\xe6\x96\x87\n");
  const std::string latin1_language = work_.Path("latin1.lng");
  testing::WriteFile(latin1_language,
                     "Setup\r\nBack=Zur\xfc"
                     "ck\r\n");
  const std::string greek_name = work_.Path("\xce\xa9mega.scr");
  testing::WriteFile(greek_name, "saver");
  const std::string big_readme = work_.Path("big.txt");
  testing::WriteFile(big_readme, "");
  // 64 MiB plus one byte, one past the most a text to convert may hold.
  std::filesystem::resize_file(big_readme, (int64_t{64} << 20) + 1);
  // 16 characters of two bytes each in 932 fill the 32-byte title exactly, so one more "a" makes
  // 33.
  const std::string kanji16 = "表示表示表示表示表示表示表示表示";  // 32 bytes in 932
  const auto file = [&](const std::string& name, const std::string& bytes) {
    testing::WriteFile(work_.Path(name), bytes);
    return work_.Path(name);
  };
  const std::string empty_saver = file("empty.scr", "");
  const std::string text_stub = file("text.exe", "hello\n");
  const std::string unmarked_stub = file("unmarked.exe", scrsetup::testing::PeImage(0x10b, 2048));
  std::string arm = scrsetup::testing::StubImage();
  // Rewrites the two bytes the existing note calls the machine field, low byte first.
  arm[0x84] = '\xc4';  // machine 0x01C4, ARM
  arm[0x85] = '\x01';
  const std::string arm_stub = file("arm.exe", arm);
  const std::string nul_readme = file("nul.txt", std::string("one\ntwo\0three\n", 14));
  // The text is "Read" and CR LF in UTF-16LE with no byte order mark: 6 characters, 12 bytes.
  const std::string utf16le = file("utf16le.txt", std::string("R\0e\0a\0d\0\r\0\n\0", 12));
  const std::string utf16be = file("utf16be.txt", std::string("\0R\0e\0a\0d\0\r\0\n", 12));
  // The explicit length keeps the NUL inside the value, where a C-string constructor would end the
  // text.
  const std::string nul_ini =
      file("nul.ini", std::string("web = https://a\0b\n", 19));
  // exit_code is 2 for a wrong command line and 1 for inputs that are refused.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exit_code;
    std::string message;
  } cases[] = {
      {"title over 32 bytes", BuildArguments({{"--title", std::string(33, 'T')}}), 1,
       "--title is 33 bytes"},
      {"empty title", BuildArguments({{"--title", ""}}), 1, "--title is empty"},
      {"web address over 102", BuildArguments({{"--web", std::string(103, 'w')}}), 1,
       "--web is 103 bytes"},
      {"folder over 250", BuildArguments({{"--folder", std::string(251, 'f')}}), 1,
       "--folder is 251 bytes"},
      {"subfolder over 250", BuildArguments({{"--subfolder", std::string(251, 's')}}), 1,
       "--subfolder is 251 bytes"},
      {"screensaver name over 255", BuildArguments({{"--screensaver", long_name}}), 1,
       "--screensaver file name '" + std::string(252, 'n') + ".scr' is 256 bytes"},
      {"screensaver path without a name", BuildArguments({{"--screensaver", work_.Path("") + "/"}}),
       1, "names no file"},
      {"missing screensaver", BuildArguments({{"--screensaver", work_.Path("missing.scr")}}), 1,
       "--screensaver '" + work_.Path("missing.scr") + "': cannot open"},
      {"missing stub", BuildArguments({{"--stub", work_.Path("missing.exe")}}), 1, "--stub '"},
      {"empty stub", BuildArguments({{"--stub", work_.Path("empty.exe")}}), 1, "is empty"},
      {"readme is a folder", BuildArguments({{"--readme", work_.Path("")}}), 1, "--readme '"},
      {"missing licence", BuildArguments({{"--license", work_.Path("missing.txt")}}), 1,
       "--license '"},
      {"missing language", BuildArguments({{"--language", work_.Path("missing.txt")}}), 1,
       "--language '"},
      {"stub is a setup package", BuildArguments({{"--stub", setup_package}}), 1,
       "already a package"},
      {"stub is an uninstaller", BuildArguments({{"--stub", uninstaller}}), 1, "already a package"},
      {"2 GiB after the stub", BuildArguments({{"--screensaver", huge}, {"--readme", one_byte}}), 1,
       "2 GiB"},
      {"output folder missing", BuildArguments({{"-o", work_.Path("none/out.exe")}}), 1,
       "none/out.exe': cannot write it: No such file or directory"},
      // Named as such, and not by a temporary name beside it.
      {"output is a folder", BuildArguments({{"-o", work_.Path("folder.exe")}}), 1,
       "-o '" + work_.Path("folder.exe") + "': is a folder; give the name of the file to write in it"},
      {"empty readme", BuildArguments({{"--readme", work_.Path("empty.exe")}}), 1,
       "--readme '" + work_.Path("empty.exe") + "': is empty, and the installer would show no readme page"},
      {"licence page with an empty licence",
       BuildArguments({{"--license", work_.Path("empty.exe")}}), 1, "is empty, but licence mode 1"},
      {"licence page without licence", BuildArguments({{"--license-mode", "2"}}), 2,
       "no --license file"},
      {"no output", BuildArguments({{"-o", std::nullopt}}), 2, "option -o (--output) is required"},
      {"unknown option", BuildArguments({}, {"--frobnicate"}), 2, "unknown option '--frobnicate'"},
      {"package file missing", BuildArguments({}, {"extra.ini"}), 1, "extra.ini: cannot open"},
      // Texts the code page cannot hold, named with their line and character.
      {"title not in the code page", BuildArguments({{"--title", "Aurora 中"}}), 1,
       "--title: line 1: U+4E2D \"中\" has no code in code page 1252"},
      {"web address not UTF-8", BuildArguments({{"--web", "caf\xe9"}}), 1,
       "--web: line 1: byte 0xE9 is not UTF-8"},
      {"folder not in 1251",
       BuildArguments({{"--folder", "C:\\Ordner\xc3\xa9"}, {"--codepage", "1251"}}), 1,
       "--folder: line 1: U+00E9"},
      {"file name not in 1252", BuildArguments({{"--screensaver", greek_name}}), 1,
       "--screensaver file name '\xce\xa9mega.scr': line 1: U+03A9"},
      {"readme line 3", BuildArguments({{"--readme", chinese_readme}}), 1,
       "--readme '" + chinese_readme + "': line 3: U+4E2D \"中\" has no code in code page 1252"},
      {"language file not UTF-8", BuildArguments({{"--language", latin1_language}}), 1,
       "--language '" + latin1_language + "': line 2: byte 0xFC is not UTF-8"},
      {"Japanese catalogue in 1252", BuildArguments({{"--language", "ja"}}), 1,
       "--language ja: line 2: U+623B \"戻\" has no code in code page 1252; code pages 932 and "
       "936 hold the whole text: give the one your users' Windows runs with --codepage (the "
       "Japanese"},
      {"catalogue without code page",
       BuildArguments({{"--language", "de"}, {"--codepage", "none"}}), 2,
       "--language de is a catalogue language and needs a code page"},
      {"unknown catalogue code", BuildArguments({{"--language", "xx"}}), 1,
       "--language 'xx': no such file, and no catalogue language has that code"},
      {"title over 32 bytes once converted",
       BuildArguments({{"--title", kanji16 + "a"}, {"--codepage", "932"}}), 1,
       "--title is 33 bytes long in code page 932; the record holds at most 32"},
      {"text file too large to convert", BuildArguments({{"--readme", big_readme}}), 1,
       "a text to convert may hold at most 64 MiB"},
      // The check block's facts: in the code page, and never an end signature.
      {"publisher holds an end signature", BuildArguments({{"--publisher", "Vornex.sig Ltd"}}), 1,
       "the publisher holds an end signature"},
      {"help link holds the uninstaller's", BuildArguments({{"--help-link", "x/ScUnin.sig"}}), 1,
       "the help link holds an end signature"},
      {"version not in the code page", BuildArguments({{"--version", "2.0 中"}}), 1,
       "--version: line 1: U+4E2D \"中\" has no code in code page 1252"},
      // Names Windows cannot hold, or that leave their folder.
      {"title ..", BuildArguments({{"--title", ".."}}), 1,
       "--title '..': has a '..' component, which leaves the folder it names"},
      {"title with a control character", BuildArguments({{"--title", "Aur\x01ora"}}), 1,
       "holds the control character 0x01"},
      {"title with a question mark", BuildArguments({{"--title", "Aurora?"}}), 1,
       "--title 'Aurora?': holds '?', which Windows does not allow in a name"},
      {"title reserved", BuildArguments({{"--title", "con"}}), 1, "is a device name Windows reserves"},
      {"title with a trailing dot", BuildArguments({{"--title", "Aurora."}}), 1, "ends in a dot"},
      {"title transliterated into a refused name",
       BuildArguments({{"--title", "Aurora \u2033x"}}, {"--transliterate"}), 1,
       "a name as written in code page 1252 breaks a rule of Windows (Title: holds '\"', which "
       "Windows does not allow in a name); the installer would refuse the package as damaged. "
       "--transliterate wrote"},
      {"subfolder climbs out", BuildArguments({{"--subfolder", "..\\..\\..\\Windows\\System32"}}),
       1, "--subfolder '..\\..\\..\\Windows\\System32': has a '..' component"},
      {"folder with a pipe", BuildArguments({{"--folder", "C:\\a|b"}}), 1, "--folder 'C:\\a|b': holds '|'"},
      {"file name with trailing dots and spaces",
       BuildArguments({{"--screensaver", work_.Path("trail.scr. . ")}}), 1,
       "--screensaver file name 'trail.scr. . ': 'trail.scr. . ' ends in a space"},
      {"file name not .scr", BuildArguments({{"--screensaver", greek_name + ".exe"}}), 1,
       "does not end in .scr; Windows lists and starts only .scr files"},
      {"empty screensaver", BuildArguments({{"--screensaver", empty_saver}}), 1,
       "--screensaver '" + empty_saver + "': is empty"},
      // Texts are refused, never cut.
      {"NUL in the readme", BuildArguments({{"--readme", nul_readme}}), 1,
       "--readme '" + nul_readme + "': line 2: holds a NUL character (U+0000)"},
      {"NUL in the readme, no code page", BuildArguments({{"--readme", nul_readme}, {"--codepage", "none"}}),
       1, "line 2: holds a NUL character"},
      {"UTF-16LE without a mark", BuildArguments({{"--readme", utf16le}}), 1,
       "the text is UTF-16 (little-endian) without a byte order mark"},
      {"UTF-16BE without a mark", BuildArguments({{"--license", utf16be}}), 1,
       "the text is UTF-16 (big-endian) without a byte order mark"},
      {"NUL in a package file", BuildArguments({}, {nul_ini}), 1,
       nul_ini + ":1: holds a NUL character"},
      {"version over its room", BuildArguments({{"--version", std::string(4049, 'v')}}), 1,
       "the version, publisher and help link take 4049 bytes together; the package has room for "
       "4048"},
      {"output empty", BuildArguments({{"-o", ""}}), 2, "needs the name of the package file"},
      {"output a folder", BuildArguments({{"-o", work_.Path("dir/")}}), 2, "not a folder"},
      {"sign command empty", BuildArguments({{"--sign", " "}}), 2,
       "--sign needs the command that signs {file}"},
      {"sign timeout not a number", BuildArguments({{"--sign-timeout", "ten"}}), 2,
       "--sign-timeout 'ten' is not a number of seconds from 1 to 86400"},
      {"readme a device", BuildArguments({{"--readme", "/dev/zero"}}), 1,
       "--readme '/dev/zero': is a device or pipe, not a file"},
      // The stub must be an installer stub.
      {"stub is a text file", BuildArguments({{"--stub", text_stub}}), 1,
       "--stub '" + text_stub + "': is not a Windows program (it has no PE header)"},
      {"stub carries no marker", BuildArguments({{"--stub", unmarked_stub}}), 1,
       "not an installer stub of this saverpack (it carries no \"ScrSetupStub:checked\" marker)"},
      {"stub for another processor", BuildArguments({{"--stub", arm_stub}}), 1,
       "is a Windows program for another processor (machine 0x01C4)"},
  };
  // Before each case the output holds a known text and work_'s names are recorded. Afterwards the
  // output must be unchanged and no file added or left behind, temporary files included. Every
  // message starts with "saverpack: ", and stdout stays empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(output_, "previous package");
    const std::vector<std::string> files_before = work_.Names();
    RunResult result = Run(c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    // rfind with position 0 can only match at the start, so this is a starts-with test.
    EXPECT_EQ(result.err.rfind("saverpack: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(testing::ReadFile(output_), "previous package");
    EXPECT_EQ(work_.Names(), files_before);
  }
}

// An output that is one of the inputs, by any name, is refused before
// anything is written: the input stays as it was.
TEST_F(SaverpackCliTest, BuildRefusesToWriteOverItsInputs) {
  namespace fs = std::filesystem;
  // The symbolic link and the hard link reach the screensaver and the readme under other names.
  // The check must see through both.
  const std::string link = work_.Path("link.exe"), hard = work_.Path("hard.exe");
  fs::create_symlink(screensaver_, link);
  fs::create_hard_link(readme_, hard);
  struct Case {
    const char* name;
    std::string output;
    std::string input;  // the file that must stay
    std::string option;
  } cases[] = {
      {"stub", stub_, stub_, "--stub"},
      {"screensaver", screensaver_, screensaver_, "--screensaver"},
      {"screensaver through a symbolic link", link, screensaver_, "--screensaver"},
      {"readme through a hard link", hard, readme_, "--readme"},
      {"licence", license_, license_, "--license"},
      {"language file", language_, language_, "--language"},
  };
  const std::string ini = work_.Path("aurora.ini");
  // A package file whose output names the package file itself.
  testing::WriteFile(ini, "output = aurora.ini\ntitle = Aurora\nscreensaver = saver.scr\n"
                          "stub = setup.exe\n");
  testing::WriteFile(work_.Path("saver.scr"), "saver");
  {
    RunResult result = Run({"build", ini});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("is the package file"), std::string::npos) << result.err;
    // The package file must still begin with its own first line, so it was not written over.
    EXPECT_EQ(testing::ReadFile(ini).rfind("output = aurora.ini", 0), 0u);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = testing::ReadFile(c.input);
    const std::vector<std::string> names = work_.Names();
    // Every input is given in every case, so each case's -o can collide with exactly one of them.
    RunResult result = Run(BuildArguments({{"-o", c.output},
                                           {"--readme", readme_},
                                           {"--license", license_},
                                           {"--language", language_}}));
    EXPECT_EQ(result.exit_code, 1);
    // The message names the option whose file the output would overwrite.
    EXPECT_NE(result.err.find("is the " + c.option + " file"), std::string::npos) << result.err;
    EXPECT_EQ(testing::ReadFile(c.input), before);
    EXPECT_EQ(work_.Names(), names);
  }
}

// UTF-8 texts and files go into the record and blocks in the chosen code
// page, at most as many bytes there as the record holds; inspect decodes
// them from the code page it is given.
TEST_F(SaverpackCliTest, BuildWritesTextsInTheCodePage) {
  const std::string readme = work_.Path("readme-utf8.txt");
  // Starts with a UTF-8 byte order mark and uses bare \n endings. The 1252 case expects the mark
  // gone and each ending written as \r\n.
  testing::WriteFile(readme,
                     "\xef\xbb\xbfGr\xc3\xbc\xc3\x9f"
                     "e\nzwei\n");
  const std::string license = work_.Path("license-utf16.txt");
  // FF FE is the UTF-16LE byte order mark, followed by one character and \n, 6 bytes in all. The
  // 1251 case expects one byte and CR LF.
  testing::WriteFile(license, std::string("\xff\xfe\x16\x04\n\x00", 6));  // "Ж\n"
  struct Case {
    const char* code_page;
    std::string title;
    std::string title_bytes;
    std::string readme_bytes;  // nullopt-like: empty when the readme is left out
    std::string license_bytes;
  } cases[] = {
      {"1252", "Über Aurora",
       "\xdc"
       "ber Aurora",
       "Gr\xfc\xdf"
       "e\r\nzwei\r\n",
       ""},
      {"1251", "Заставка", "\xc7\xe0\xf1\xf2\xe0\xe2\xea\xe0", "", "\xc6\r\n"},
      {"932", "表示表示表示表示表示表示表示表示", std::string(16, ' '), "", ""},
      {"936", "屏幕保护", "\xc6\xc1\xc4\xbb\xb1\xa3\xbb\xa4", "", ""},
  };
  // The placeholder of 16 spaces is replaced by eight copies of the two characters in 932, 32
  // bytes in all. Their second byte, 0x5C, is the ASCII backslash, and it must be stored as it is.
  cases[2].title_bytes = "";
  for (int i = 0; i < 8; ++i) cases[2].title_bytes += "\x95\x5c\x8e\xa6";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    std::map<std::string, std::optional<std::string>> changes = {{"--title", c.title},
                                                                 {"--codepage", c.code_page}};
    if (!c.readme_bytes.empty()) changes["--readme"] = readme;
    if (!c.license_bytes.empty()) changes["--license"] = license;
    RunResult build = Run(BuildArguments(changes));
    ASSERT_EQ(build.exit_code, 0) << build.err;

    auto file = OpenForReading(output_);
    ASSERT_TRUE(file);
    auto location = scrsetup::LocatePackage(*file);
    scrsetup::SetupRecord record;
    ASSERT_TRUE(location && scrsetup::ReadRecord(*file, location->PackageEnd, record));
    // The subfolder is not given, so it takes the title and must hold the same code-page bytes.
    EXPECT_EQ(scrsetup::FieldText(record.Title), c.title_bytes);
    EXPECT_EQ(scrsetup::CountedText(record.DefaultSubfolder), c.title_bytes);
    auto texts = scrsetup::ReadSetupTexts(*file, location->PackageEnd, record);
    ASSERT_TRUE(texts);
    // value_or("") makes an absent block equal to the empty expectation, for the cases that leave
    // the file out.
    EXPECT_EQ(texts->readme.value_or(""), c.readme_bytes);
    EXPECT_EQ(texts->license.value_or(""), c.license_bytes);
    // Closes the output before inspect and the next case's build use it.
    file.reset();

    // Decoding with the same code page must give back the UTF-8 title exactly as it was given.
    RunResult shown = Run({"inspect", output_, "--codepage", c.code_page, "--json"});
    EXPECT_NE(shown.out.find("\"Title\": \"" + c.title + "\""), std::string::npos) << shown.out;
  }
}

// --language CODE writes the catalogue's table in the package's code page.
TEST_F(SaverpackCliTest, BuildTakesACatalogueLanguage) {
  struct Case {
    const char* code;
    const char* code_page;
    // Each translation carries its access key. The de and ru strings put & before a letter, while
    // the ja string appends (&B).
    std::string back;  // the translation of "Back" in the code page, with its mnemonic
  } cases[] = {
      {"de", "1252",
       "&Zur\xfc"
       "ck"},
      {"ru", "1251", "&\xcd\xe0\xe7\xe0\xe4"},
      {"ja", "932", "\x96\xdf\x82\xe9(&B)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    RunResult build = Run(BuildArguments({{"--language", c.code}, {"--codepage", c.code_page}}));
    ASSERT_EQ(build.exit_code, 0) << build.err;
    auto file = OpenForReading(output_);
    auto location = scrsetup::LocatePackage(*file);
    scrsetup::SetupRecord record;
    ASSERT_TRUE(location && scrsetup::ReadRecord(*file, location->PackageEnd, record));
    std::optional<std::string> text =
        scrsetup::ReadLanguageText(*file, location->PackageEnd, record);
    ASSERT_TRUE(text);
    scrsetup::LanguageTable table;
    // Loads the block as the installer would, under the "Setup" heading.
    table.LoadLanguageTable(*text, "Setup");
    EXPECT_EQ(table.Translate("Back"), c.back);
    // Cancel must translate too, so the table is more than the one entry checked.
    EXPECT_NE(table.Translate("Cancel"), "Cancel");
  }
}

// A record byte that the code page does not define shows escaped, never
// dropped; so does a lead byte that no second byte completes.
TEST_F(SaverpackCliTest, InspectShowsUndefinedBytesEscaped) {
  // With --codepage none the bytes are stored as given, including 0x81 and a lone lead byte for
  // 932.
  ASSERT_EQ(Run(BuildArguments(
                    {{"--title", "A\x81 \x95"}, {"--web", "\x95\x5c"}, {"--codepage", "none"}}))
                .exit_code,
            0);
  struct Case {
    const char* code_page;
    std::string title;  // as the text form shows it
    std::string web;
  } cases[] = {
      {"1252", "\"A\\x81 \u2022\"", "\"\u2022\\\\\""},  // 0x95 is a bullet in 1252
      {"932", "\"A\\x81 \\x95\"", "\"\u8868\""},        // 0x95 0x5C is one character
      {"none", "\"A\\x81 \\x95\"", "\"\\x95\\\\\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    RunResult shown = Run({"inspect", output_, "--codepage", c.code_page});
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    // The text form pads each name to a fixed column before the quoted value.
    EXPECT_NE(shown.out.find("\nTitle                   " + c.title + "\n"), std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("\nWebAddress              " + c.web + "\n"), std::string::npos)
        << shown.out;
  }
  // The JSON stays valid: the escape is text there.
  Json json = InspectJson(output_);
  // Without --codepage, inspect decodes the title in 1252: 0x81 stays as the four characters \x81,
  // and 0x95 becomes the bullet.
  EXPECT_EQ(json["Title"], Json("A\\x81 \u2022"));
}

// The check block's facts go in in the code page and come out decoded.
TEST_F(SaverpackCliTest, BuildStoresVersionPublisherAndHelpLink) {
  // The UTF-8 é must reach the check block as the 1252 byte 0xE9, which the raw search below looks
  // for.
  RunResult build = Run(BuildArguments({{"--version", "2.1 édition"},
                                        {"--publisher", "Lumière \"&\" Co"},
                                        {"--help-link", "https://example.org/help?a=1"}}));
  ASSERT_EQ(build.exit_code, 0) << build.err;
  EXPECT_NE(testing::ReadFile(output_).find("2.1 \xe9" "dition"), std::string::npos);
  Json shown = InspectJson(output_);
  EXPECT_EQ(shown["DisplayVersion"], Json("2.1 édition"));
  EXPECT_EQ(shown["Publisher"], Json("Lumière \"&\" Co"));
  EXPECT_EQ(shown["HelpLink"], Json("https://example.org/help?a=1"));
  EXPECT_EQ(shown["CheckMatchesFile"], Json("yes"));
  // --verify is given before the path here, so the options may come in either order.
  EXPECT_EQ(Run({"inspect", "--verify", output_}).exit_code, 0);
}

// A user-scope package: the scope in the check block, and the stub copy
// asking for no elevation, rewritten in place; a stub whose manifest level
// cannot be found exactly once is refused and nothing is written.
TEST_F(SaverpackCliTest, BuildUserScope) {
  // The two elements have the same length, the shorter level padded with spaces. A rewrite in
  // place therefore keeps the stub's size and every later offset.
  const std::string highest = "<requestedExecutionLevel level=\"highestAvailable\" uiAccess=\"false\"/>";
  const std::string invoker = "<requestedExecutionLevel level=\"asInvoker\"        uiAccess=\"false\"/>";
  const std::string pattern = testing::StubBytes(testing::PatternBytes(2048, 1));
  testing::WriteFile(stub_, pattern + highest);
  ASSERT_EQ(Run(BuildArguments({{"--scope", "user"}})).exit_code, 0);
  const std::string built = testing::ReadFile(output_);
  // Only the level is replaced. The bytes before it are unchanged, and StubSize still equals the
  // original file's size.
  EXPECT_EQ(built.substr(0, pattern.size() + invoker.size()), pattern + invoker);
  Json shown = InspectJson(output_);
  EXPECT_EQ(shown["InstallScope"], Json("user"));
  EXPECT_EQ(shown["StubSize"], Json(FileSize(stub_)));
  EXPECT_EQ(shown["CheckMatchesFile"], Json("yes"));

  ASSERT_EQ(Run(BuildArguments({{"--scope", "machine"}})).exit_code, 0);
  // A machine-scope build leaves the level exactly as the stub holds it.
  EXPECT_EQ(testing::ReadFile(output_).substr(0, pattern.size() + highest.size()), pattern + highest);
  EXPECT_EQ(InspectJson(output_)["InstallScope"], Json("machine"));

  // The stub is refused when the element is found zero times or twice.
  for (const std::string& stub : {pattern, pattern + highest + highest}) {
    testing::WriteFile(stub_, stub);
    // Removed first, so that the exists check below proves the refused build wrote nothing.
    std::remove(output_.c_str());
    RunResult refused = Run(BuildArguments({{"--scope", "user"}}));
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("cannot build a --scope user package on it"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(std::filesystem::exists(output_));
  }
}

// inspect --verify recomputes both CRCs over the file: one byte changed in
// the screensaver, the readme, the licence or the record is found, and a
// damaged block is reported as such. Without --verify the same packages
// inspect with status 0 and the difference among the problems.
TEST_F(SaverpackCliTest, InspectVerifyFindsAChangedByte) {
  ASSERT_EQ(Run(BuildArguments({{"--readme", readme_}, {"--license", license_}})).exit_code, 0);
  const std::string built = testing::ReadFile(output_);
  const int64_t stub = FileSize(stub_), screensaver = FileSize(screensaver_);
  const int64_t readme = FileSize(readme_), license = FileSize(license_);
  // The readme and licence are stored after the screensaver, so the record starts after all four
  // parts.
  const int64_t record_start = stub + screensaver + readme + license;
  // The check block starts after the record and the 10-byte end signature, 946 bytes past the
  // record start.
  const int64_t block_start = record_start + 946;
  struct Case {
    const char* name;
    std::optional<int64_t> flipped;  // the offset of the byte changed
    int exit_code;
    std::string message;  // on stderr
    std::string state;    // CheckBlock
  } cases[] = {
      {"as built", std::nullopt, 0, "", "present"},
      {"screensaver byte", stub + screensaver / 2, 1,
       "the CRC-32 of the screensaver is", "present"},
      {"readme byte", stub + screensaver, 1, "the CRC-32 of the blocks and record is", "present"},
      {"licence byte", stub + screensaver + readme + 3, 1, "the CRC-32 of the blocks and record is",
       "present"},
      {"reserved record byte", record_start + 933, 1, "the CRC-32 of the blocks and record is",
       "present"},
      {"check block's covered length", block_start + 0x0c, 1, "the check block after the end "
       "signature is damaged", "damaged"},
      {"check block's CRC", static_cast<int64_t>(built.size()) - 1, 1, "is damaged", "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = built;
    // XOR with 0x20 flips one bit, so the byte always changes.
    if (c.flipped) bytes[static_cast<size_t>(*c.flipped)] ^= 0x20;
    testing::WriteFile(output_, bytes);
    RunResult verify = Run({"inspect", "--verify", output_});
    EXPECT_EQ(verify.exit_code, c.exit_code) << verify.err;
    EXPECT_NE(verify.err.find(c.message), std::string::npos) << verify.err;
    Json shown = InspectJson(output_);
    EXPECT_EQ(shown["CheckBlock"], Json(c.state));
    ASSERT_TRUE(shown["Problems"].is_array());
    // A report lists problems exactly when --verify fails. CheckMatchesFile is compared only while
    // the block can still be read.
    EXPECT_EQ(shown["Problems"].empty(), c.exit_code == 0);
    if (c.state == "present") {
      EXPECT_EQ(shown["CheckMatchesFile"], Json(c.exit_code == 0 ? "yes" : "no"));
    }
  }
}

// A package without a block (an earlier saverpack's) inspects as before
// and says so; --verify cannot vouch for it, nor for an uninstaller. One
// of this saverpack cut at its end signature is damaged.
TEST_F(SaverpackCliTest, InspectVerifyNeedsACheckBlock) {
  ASSERT_EQ(Run(BuildArguments()).exit_code, 0);
  const int64_t end = InspectJson(output_)["PackageEnd"].get<int64_t>();
  // Cutting at PackageEnd removes the 36-byte check block and leaves the end signature last.
  std::filesystem::resize_file(output_, static_cast<uintmax_t>(end));
  RunResult cut = Run({"inspect", output_, "--verify"});
  EXPECT_EQ(cut.exit_code, 1);
  EXPECT_NE(cut.err.find("the package was cut off after its end signature"), std::string::npos)
      << cut.err;
  // Without the record's mark it reads as an earlier saverpack's package.
  {
    std::string bytes = testing::ReadFile(output_);
    // end - 10 - 936 is the record's first byte, so the cleared byte lies inside the record.
    bytes[static_cast<size_t>(end) - 10 - 936 + 0x3a4] = 0;
    testing::WriteFile(output_, bytes);
  }
  Json shown = InspectJson(output_);
  EXPECT_EQ(shown["CheckBlock"], Json("absent"));
  // With no block, the CRC fields are left out of the report, not shown empty.
  EXPECT_EQ(shown.count("PayloadCrc"), 0u);
  EXPECT_EQ(shown["Problems"], Json(std::vector<std::string>{}));
  RunResult text = Run({"inspect", output_});
  EXPECT_NE(text.out.find("CheckBlock              \"absent\"\n"), std::string::npos) << text.out;
  RunResult verify = Run({"inspect", output_, "--verify"});
  EXPECT_EQ(verify.exit_code, 1);
  EXPECT_NE(verify.err.find("carries no check block"), std::string::npos) << verify.err;
  // The refusal still prints the report on stdout.
  EXPECT_NE(verify.out.find("\"absent\""), std::string::npos) << "the report is printed too";

  const std::string uninstaller = work_.Path("uninstall.exe");
  // Replaces the setup package's end signature with the uninstaller's, keeping everything before
  // it.
  testing::WriteFile(uninstaller, testing::ReadFile(output_).substr(0, static_cast<size_t>(end) - 10) +
                                      "ScUnin.sig");
  RunResult uninstall = Run({"inspect", uninstaller, "--verify"});
  EXPECT_EQ(uninstall.exit_code, 1);
  EXPECT_NE(uninstall.err.find("an uninstaller carries no check block"), std::string::npos)
      << uninstall.err;
}

// init writes a package file that builds as written once its screensaver
// is beside it, on the stub that ships with saverpack; build reads it, its
// paths relative to its own folder, with the command line's options over it.
TEST_F(SaverpackCliTest, BuildFromAPackageFile) {
  // saverpack as its Windows zip holds it, with the x86 stub beside it.
  const std::string program = work_.Path("kit/saverpack");
  std::filesystem::create_directories(work_.Path("kit"));
  // A copy in its own folder, with the x86 stub beside it, so init and build find that stub the
  // way the shipped program does.
  std::filesystem::copy_file(SAVERPACK_BINARY, program);
  const std::string shipped_stub = testing::StubBytes(testing::PatternBytes(3000, 5));
  testing::WriteFile(work_.Path("kit/setup-x86.exe"), shipped_stub);

  const std::string ini = work_.Path("aurora.ini");
  RunResult init = RunProgram(program, {"init", ini});
  ASSERT_EQ(init.exit_code, 0) << init.err;
  // init never overwrites: the second run fails and names the file as existing.
  RunResult again = RunProgram(program, {"init", ini});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
  // Written under the name the template's screensaver line uses, beside the package file, since
  // paths are relative to its folder.
  testing::WriteFile(work_.Path("aurora.scr"), testing::ReadFile(screensaver_));
  RunResult as_written = RunProgram(program, {"build", ini});
  ASSERT_EQ(as_written.exit_code, 0) << as_written.err;
  // The template's output, aurora-setup.exe, also lands beside the package file.
  Json shown = InspectJson(work_.Path("aurora-setup.exe"));
  EXPECT_EQ(shown["Title"], Json("Aurora"));
  EXPECT_EQ(shown["StubSize"], Json(static_cast<int64_t>(shipped_stub.size())));

  // Options given after the package file override its title and add a version, while its other
  // settings stay as they were.
  RunResult build = RunProgram(program, {"build", ini, "--title", "Other", "--version", "3.0"});
  ASSERT_EQ(build.exit_code, 0) << build.err;
  shown = InspectJson(work_.Path("aurora-setup.exe"));
  EXPECT_EQ(shown["Title"], Json("Other"));
  EXPECT_EQ(shown["ScreensaverFile"], Json("aurora.scr"));
  EXPECT_EQ(shown["AddUninstallEntry"], Json(int64_t{1}));
  EXPECT_EQ(shown["DisplayVersion"], Json("3.0"));

  const std::string template_text = testing::ReadFile(ini);
  // The template ends in a newline, so the appended line is its line count plus one, the line the
  // message must name.
  const auto line = std::count(template_text.begin(), template_text.end(), '\n') + 1;
  testing::AppendToFile(ini, "license-mode = two\n");
  RunResult bad = Run({"build", ini});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find(ini + ":" + std::to_string(line) + ": license-mode 'two' is not a number"),
            std::string::npos)
      << bad.err;
}

// A sign command from a package file runs as whoever builds it: it is shown
// with its file and line before it runs. One given on the command line is not.
TEST_F(SaverpackCliTest, SignFromAPackageFileIsShownBeforeItRuns) {
  const std::string ini = work_.Path("signed.ini");
  // The command writes to stderr and fails, so the build fails at the sign step and its output can
  // be ordered against the notice.
  const std::string command = "echo signing >&2; exit 3";
  testing::WriteFile(ini, "[package]\noutput = " + output_ + "\nstub = " + stub_ + "\nscreensaver = " +
                              screensaver_ + "\ntitle = Aurora\nsign = " + command + "\n");
  RunResult from_file = Run({"build", ini});
  EXPECT_EQ(from_file.exit_code, 1);
  const size_t shown = from_file.err.find("saverpack: " + ini + ":6: sign runs, as you: " + command + "\n");
  ASSERT_NE(shown, std::string::npos) << from_file.err;
  // The notice must come before the command's own output.
  EXPECT_LT(shown, from_file.err.find("signing")) << from_file.err;
  RunResult given = Run(BuildArguments({{"--sign", command}}));
  EXPECT_EQ(given.exit_code, 1);
  // A command given on the command line runs without that notice.
  EXPECT_EQ(given.err.find("sign runs"), std::string::npos) << given.err;
}

TEST_F(SaverpackCliTest, InspectRefusesWhatIsNotAPackage) {
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: no such file
    std::string message;
  } cases[] = {
      {"empty file", "", "not a package"},
      {"no signature", testing::PatternBytes(5000, 3), "not a package"},
      {"signature alone", "Vornex.sig", "no room for the 936-byte record"},
      {"record would start before the file", std::string(935, 'x') + "ScUnin.sig", "no room"},
      {"no such file", std::nullopt, "cannot open"},
  };
  // The last kind of case has 935 bytes before the signature, one short of the 936-byte record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = work_.Path("candidate.exe");
    // The previous case's file is removed, so the nullopt case really has no file.
    std::filesystem::remove(path);
    if (c.bytes) testing::WriteFile(path, *c.bytes);
    // An empty form adds no option, so each case runs both as text and as JSON.
    for (const char* form : {"", "--json"}) {
      std::vector<std::string> arguments = {"inspect", path};
      if (*form) arguments.push_back(form);
      RunResult result = Run(arguments);
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err.find("'" + path + "': "), std::string::npos) << result.err;
      EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
  }
  // Neither waits for a writer (bounded by timeout) nor shows a bare errno.
  const std::string fifo = work_.Path("fifo.exe");
  // Opening a FIFO for reading waits for a writer. The run goes under timeout 20, which ends a
  // hung run with a status other than 1.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    RunResult result = RunProgram("timeout", {"20", SAVERPACK_BINARY, "inspect", path});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("'" + path + "': is a device or pipe, not a package file"), std::string::npos)
        << result.err;
  }
}

// Bytes after the end signature (an appended code signature, say) are
// skipped: the package reads as before, ending where it ended.
TEST_F(SaverpackCliTest, InspectSkipsBytesAfterTheSignature) {
  ASSERT_EQ(Run(BuildArguments({{"--readme", readme_}})).exit_code, 0);
  Json before = InspectJson(output_);
  // The appended bytes come after the check block. The report must skip them and differ only in
  // FileSize.
  testing::AppendToFile(output_, testing::PatternBytes(3 * 1024 * 1024 + 5, 9));
  Json after = InspectJson(output_);
  EXPECT_EQ(after["FileSize"],
            Json(before["FileSize"].get<int64_t>() + 3 * 1024 * 1024 + 5));
  after["FileSize"] = before["FileSize"];
  EXPECT_EQ(after, before);
}

TEST_F(SaverpackCliTest, InspectShowsUninstallersAndInconsistentRecords) {
  ASSERT_EQ(Run(BuildArguments({{"--readme", readme_}, {"--language", language_}})).exit_code, 0);
  const std::string uninstaller_path = work_.Path("uninstall.exe");
  {
    // Within this scope the uninstaller is written through the core's WriteUninstallerPackage, and
    // Close flushes it before inspect reads it.
    auto source = OpenForReading(output_);
    auto target = CreateNewFile(uninstaller_path);
    ASSERT_TRUE(source && target);
    auto location = scrsetup::LocatePackage(*source);
    scrsetup::SetupRecord record;
    ASSERT_TRUE(location && scrsetup::ReadRecord(*source, location->PackageEnd, record));
    ASSERT_TRUE(scrsetup::WriteUninstallerPackage(*source, location->PackageEnd, record, *target));
    ASSERT_TRUE(target->Close());
  }
  Json uninstaller = InspectJson(uninstaller_path);
  EXPECT_EQ(uninstaller["Kind"], Json("uninstaller"));
  EXPECT_EQ(uninstaller["StubSize"], Json(FileSize(stub_)));
  EXPECT_EQ(uninstaller.count("ScreensaverSize"), 0u);
  EXPECT_EQ(uninstaller["Problems"], Json(std::vector<std::string>{}));

  // A record whose ExtrasSize disagrees with its blocks is still shown, with the problem named.
  std::string bytes = testing::ReadFile(output_);
  scrsetup::SetupRecord record;
  // PackageEnd less the 946 bytes of record and signature is the record's offset in the file.
  size_t record_start =
      static_cast<size_t>(InspectJson(output_)["PackageEnd"].get<int64_t>()) - 946;
  std::memcpy(&record, bytes.data() + record_start, sizeof(record));
  // One byte more than the blocks hold, so the record disagrees with the file but can still be
  // read.
  record.ExtrasSize += 1;
  bytes.replace(record_start, sizeof(record), reinterpret_cast<const char*>(&record),
                sizeof(record));
  testing::WriteFile(output_, bytes);
  Json damaged = InspectJson(output_);
  const Json& problems = damaged["Problems"];
  ASSERT_TRUE(problems.is_array() && !problems.empty());
  // The first problem must name the field that disagrees.
  EXPECT_NE(problems[0].get<std::string>().find("ExtrasSize"), std::string::npos);
}

// inspect judges the record's names by the installer's own judgement: a
// title the installer refuses as damage is a problem, named by its field,
// and fails --verify.
TEST_F(SaverpackCliTest, InspectRefusesTheNamesTheInstallerRefuses) {
  ASSERT_EQ(Run(BuildArguments({})).exit_code, 0);
  const std::string built = testing::ReadFile(output_);
  const size_t record_start =
      static_cast<size_t>(InspectJson(output_)["PackageEnd"].get<int64_t>()) - 946;
  const struct {
    const char* title;
    const char* why;  // "" when the name is sound
  } cases[] = {
      {"..", "component"}, {"CON", "device name"}, {"Au*ra", "'*'"},
      {"Aurora.", "ends in a dot"}, {"Aurora", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::string bytes = built;
    scrsetup::SetupRecord record;
    std::memcpy(&record, bytes.data() + record_start, sizeof(record));
    // The whole field is zeroed first, so a shorter title is followed by NULs, and the copy writes
    // no terminator of its own.
    std::memset(record.Title, 0, sizeof(record.Title));
    std::memcpy(record.Title, c.title, std::strlen(c.title));
    bytes.replace(record_start, sizeof(record), reinterpret_cast<const char*>(&record),
                  sizeof(record));
    testing::WriteFile(output_, bytes);
    bool named = false;
    const Json shown = InspectJson(output_);
    for (const Json& problem : shown["Problems"]) {
      const std::string text = problem.get<std::string>();
      named = named || (text.rfind("Title: ", 0) == 0 && text.find(c.why) != std::string::npos);
    }
    // A problem must start with "Title: " and hold the reason exactly when the case gives one.
    // "Aurora" must give none and pass --verify.
    EXPECT_EQ(named, *c.why != '\0');
    EXPECT_EQ(Run({"inspect", "--verify", output_}).exit_code, *c.why != '\0' ? 1 : 0);
  }
}

// Without --stub the tool finds the stub for --arch relative to its own
// file, in each layout it ships in, also when started through a link.
TEST_F(SaverpackCliTest, BuildFindsTheStubThatShipsWithIt) {
  namespace fs = std::filesystem;
  const std::string x86 = testing::StubBytes(testing::PatternBytes(3000, 5)),
                    x64 = testing::StubBytes(testing::PatternBytes(4000, 6));
  // Creates the parent folders, copies the binary under test, and writes the two stubs where a
  // layout keeps them.
  auto place = [&](const std::string& program, const std::string& x86_stub,
                   const std::string& x64_stub) {
    for (const std::string& path : {program, x86_stub, x64_stub}) {
      fs::create_directories(fs::path(path).parent_path());
    }
    fs::copy_file(SAVERPACK_BINARY, program);
    testing::WriteFile(x86_stub, x86);
    testing::WriteFile(x64_stub, x64);
  };
  // In the zip layout the stubs sit beside the program.
  const std::string zip = work_.Path("zip/saverpack");
  place(zip, work_.Path("zip/setup-x86.exe"), work_.Path("zip/setup-x64.exe"));
  const std::string prefix = work_.Path("prefix/bin/saverpack");
  // In the prefix layout the stubs sit in ../share/saverpack, relative to the program's bin
  // folder.
  place(prefix, work_.Path("prefix/share/saverpack/setup-x86.exe"),
        work_.Path("prefix/share/saverpack/setup-x64.exe"));
  const std::string build_tree = work_.Path("build/native/bin/saverpack");
  // In the build tree the stubs are named setup.exe, in the win32 and win64 bin folders two levels
  // above native/bin.
  place(build_tree, work_.Path("build/win32/bin/setup.exe"),
        work_.Path("build/win64/bin/setup.exe"));
  const std::string link = work_.Path("links/saverpack");
  fs::create_directories(work_.Path("links"));
  // The link's own folder holds no stub, so the x64 case passes only if the tool looks relative to
  // the file the link leads to.
  fs::create_symlink(prefix, link);

  const std::string other_stub = work_.Path("other.exe");
  const std::string other = testing::StubBytes("other");
  testing::WriteFile(other_stub, other);
  struct Case {
    const char* name;
    std::string program;
    std::vector<std::string> options;
    std::string stub;
  } cases[] = {
      {"zip, default x86", zip, {}, x86},
      {"zip, x64", zip, {"--arch", "x64"}, x64},
      {"prefix, x86", prefix, {"--arch", "x86"}, x86},
      {"prefix, x64", prefix, {"--arch", "x64"}, x64},
      {"build tree, default x86", build_tree, {}, x86},
      {"build tree, x64", build_tree, {"--arch", "x64"}, x64},
      {"link to the prefix's program", link, {"--arch", "x64"}, x64},
      {"--stub wins over --arch", prefix, {"--arch", "x64", "--stub", other_stub}, other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // --stub is removed, so the tool has to find the stub itself.
    RunResult build = RunProgram(c.program, BuildArguments({{"--stub", std::nullopt}}, c.options));
    ASSERT_EQ(build.exit_code, 0) << build.err;
    const std::string screensaver = testing::ReadFile(screensaver_);
    // The output's first bytes must be exactly the chosen stub followed by the stored screensaver.
    EXPECT_EQ(testing::ReadFile(output_).substr(0, c.stub.size() + screensaver.size()),
              c.stub + screensaver);
    EXPECT_EQ(InspectJson(output_)["StubSize"], Json(static_cast<int64_t>(c.stub.size())));
  }

  // Alone in a folder it names every place it looked in, and writes nothing.
  const std::string alone = work_.Path("a/b/alone/saverpack");
  fs::create_directories(work_.Path("a/b/alone"));
  fs::copy_file(SAVERPACK_BINARY, alone);
  fs::remove(output_);
  RunResult refused =
      RunProgram(alone, BuildArguments({{"--stub", std::nullopt}}, {"--arch", "x64"}));
  EXPECT_EQ(refused.exit_code, 1);
  // From a/b/alone the three layouts give these places: a/b/alone itself, a/b/share/saverpack
  // (from ../share), and a/win64/bin (from ../../win64/bin). Each must be named with its error.
  for (const std::string& place :
       {work_.Path("a/b/alone/setup-x64.exe"), work_.Path("a/b/share/saverpack/setup-x64.exe"),
        work_.Path("a/win64/bin/setup.exe")}) {
    EXPECT_NE(refused.err.find("\n  " + place + ": No such file or directory"), std::string::npos)
        << refused.err;
  }
  EXPECT_NE(refused.err.find("--stub FILE"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(output_));
}

// Help on stdout with status 0; a wrong command line on stderr with status
// 2 (every usage error is in command_line_test.cc).
TEST_F(SaverpackCliTest, HelpAndWrongCommands) {
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string shown;  // expected on stdout for 0, on stderr otherwise
  } cases[] = {
      {{"--help"}, 0, "saverpack inspect PACKAGE.exe [--json]"},
      {{"help"}, 0, "--desktop-shortcut"},
      {{"help", "inspect"}, 0, "--json"},
      {{"build", "--help"}, 0, "--license-mode N"},
      {{"build", "--frobnicate", "-h"}, 0, "--screensaver FILE.scr"},
      {{"inspect", "--help"}, 0, "JSON object"},
      {{}, 2, "no command given"},
      {{"help", "languages"}, 0, "the code page each language"},
      {{"languages"}, 0, "ja     932        Japanese"},
      {{"build", "--help"}, 0, "--codepage N | none"},
      {{"inspect", "--help"}, 0, "--verify"},
      {{"help", "winget"}, 0, "--id PUBLISHER.NAME"},
      {{"help", "init"}, 0, "never replaces an existing file"},
      {{"--version"}, 0, "saverpack " SCRSETUP_VERSION "\n"},
      {{"--help"}, 0, "saverpack --version"},
      {{"build", "--help"}, 0, "--arch x86 | x64"},
  };
  for (const Case& c : cases) {
    // PrintToString names the case by its arguments in the failure output.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    RunResult result = Run(c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code);
    // The text is looked for on stdout when the status is 0 and on stderr otherwise.
    EXPECT_NE((c.exit_code == 0 ? result.out : result.err).find(c.shown), std::string::npos)
        << result.out << result.err;
  }
}

// A Windows program as a link leaves it: unsigned, its checksum and
// certificate table entry zero.
std::string UnsignedProgram(size_t size) {
  std::string bytes = scrsetup::testing::PeImage(0x10b, size);
  for (size_t offset : {scrsetup::testing::PeChecksumOffset(),
                        scrsetup::testing::PeCertificateEntryOffset(),
                        scrsetup::testing::PeCertificateEntryOffset() + 4}) {
    // Zeroes the 4-byte checksum and both 4-byte halves of the certificate table entry, its offset
    // and its size.
    scrsetup::testing::PutLe32(bytes, offset, 0);
  }
  return bytes;
}

// --sign runs its command on each file to sign; a command that fails, or
// that does more than add a signature, fails the build with its output and
// leaves no package and no file to sign behind.
TEST_F(SaverpackCliTest, SignRefusesACommandThatFailsOrDoesMoreThanSign) {
  // A stub of 3 bytes past a multiple of 8, whatever the marker's length:
  // the signed files then need padding before a certificate table.
  const size_t filler = (8 + 3 - (2048 + sizeof scrsetup::kStubMarker) % 8) % 8;
  testing::WriteFile(stub_, scrsetup::testing::StubImage(std::string(filler, 'f'), 0x10b, 2048));
  testing::WriteFile(screensaver_, UnsignedProgram(3001));
  // The output's earlier contents, which every failing case must leave untouched.
  testing::WriteFile(output_, "earlier");
  struct Case {
    const char* name;
    std::string command;
    std::string message;
  } cases[] = {
      {"the command fails", "echo no key for {file}; exit 4", "ended with status 4"},
      {"nothing appended", "test -f {file}", "appended no certificate table"},
      {"bytes appended where the padding goes", "printf 'CERTDATA' >>{file}",
       "something other than zeros before the certificate table"},
      {"zeros appended, the header not pointing at them", "head -c 64 /dev/zero >>{file}",
       "does not point at one aligned table"},
      {"a byte of the program changed",
       "printf X | dd of={file} bs=1 seek=1500 conv=notrunc 2>/dev/null; "
       "head -c 64 /dev/zero >>{file}",
       "changed more than the checksum"},
      // Bounded: the time it may take (here 1 second; the command and
      // what it started are stopped) and what of its output is kept.
      {"the command takes too long", "sleep 60 & sleep 60",
       "the command had not ended after 1 seconds and was stopped (--sign-timeout)"},
      {"the command prints 4 MB", "head -c 4000000 /dev/zero | tr '\\0' x; echo END; exit 3",
       "(the last 64 KiB of its output)\n" + std::string(65532, 'x') + "END"},
  };
  // test -f succeeds but appends nothing. The printf case appends non-zero bytes where padding
  // belongs. The plain zeros case appends 64 bytes but leaves the header entry alone. The dd case
  // changes the byte at offset 1500 before appending zeros.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult result =
        Run(BuildArguments({{"--sign", c.command}, {"--sign-timeout", "1"}}));
    // The kept output is 64 KiB, so the whole of stderr stays below 70000 bytes even for the 4 MB
    // case.
    EXPECT_LT(result.err.size(), size_t{70000});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(testing::ReadFile(output_), "earlier");
    // No work file named with ".sign" may be left in work_ after a failure.
    for (const auto& entry : std::filesystem::directory_iterator(work_.Path(""))) {
      EXPECT_EQ(entry.path().filename().string().find(".sign"), std::string::npos)
          << entry.path();
    }
  }
  RunResult failed = Run(BuildArguments({{"--sign", "echo no key for {file}; exit 4"}}));
  // The first work file is OUTPUT.sign0.exe. The shell removes the quotes around the substituted
  // path, so echo prints it bare, inside the command's output that the message carries.
  EXPECT_NE(failed.err.find("no key for " + output_ + ".sign0.exe"), std::string::npos)
      << "the quoted path and the command's output: " << failed.err;
}

// A build stopped by a signal while it signs leaves neither its temporary
// package nor the file being signed behind, and the output as it was.
TEST_F(SaverpackCliTest, SignStoppedByASignalLeavesNoFileBehind) {
  testing::WriteFile(stub_, scrsetup::testing::StubImage({}, 0x10b, 2048));
  testing::WriteFile(screensaver_, UnsignedProgram(3001));
  testing::WriteFile(output_, "earlier");
  // The sign command creates this file, so the script signals the build only once signing has
  // started.
  const std::string started = work_.Path("signing-started");
  std::string build = Quote(SAVERPACK_BINARY);
  for (const std::string& argument :
       BuildArguments({{"--sign", "touch " + Quote(started) + "; sleep 60"}})) {
    (build += ' ') += Quote(argument);
  }
  for (const char* signal_name : {"TERM", "INT"}) {
    SCOPED_TRACE(signal_name);
    std::remove(started.c_str());
    // Starts the build in the background, polls every 0.05 s for the marker, sends the signal,
    // waits for the build and prints its status.
    const std::string script = build + " 2>/dev/null & pid=$!; while [ ! -e " + Quote(started) +
                               " ]; do sleep 0.05; done; kill -" + signal_name +
                               " $pid; wait $pid; echo $?";
    RunResult result = RunProgram("sh", {"-c", script});
    // A status of 0 would mean the build finished despite the signal.
    EXPECT_NE(result.out, "0\n");
    std::remove(started.c_str());
    EXPECT_EQ(testing::ReadFile(output_), "earlier");
    for (const std::string& name : work_.Names()) {
      // Neither the temporary package (.part) nor the work file being signed (.sign) may remain.
      EXPECT_EQ(name.find(".part"), std::string::npos) << name;
      EXPECT_EQ(name.find(".sign"), std::string::npos) << name;
    }
  }
}

// A signing command for the tests: pads the file to 8 bytes, appends a
// certificate table that is no real signature and points the header's
// entry at it, as a signing tool lays a signature out.
constexpr const char* kFakeSigner = R"(import struct, sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
pe = struct.unpack_from('<I', data, 0x3c)[0]
optional = pe + 24
entry = optional + (112 if struct.unpack_from('<H', data, optional)[0] == 0x20b else 96) + 32
data += bytes(-len(data) % 8)
table = struct.pack('<IHH', 16, 0x200, 2) + b'fakesig!'
struct.pack_into('<II', data, entry, len(data), len(table))
open(path, 'wb').write(bytes(data + table))
)";

// With --sign the screensaver goes in signed, from a signed copy (the
// file given stays as it was); one already signed goes in as it is, with a
// note; --sign-screensaver no packs it unsigned; a file that is no Windows
// program is refused.
TEST_F(SaverpackCliTest, SignSignsACopyOfTheScreensaver) {
  using scrsetup::testing::PeImage;
  const std::string signer = work_.Path("sign.py");
  testing::WriteFile(signer, kFakeSigner);
  testing::WriteFile(stub_, scrsetup::testing::StubImage({}, 0x10b, 2048));
  // The fake signer runs through python3 with the substituted path as its one argument.
  const std::string command = "python3 " + Quote(signer) + " {file}";
  const std::string unsigned_saver = UnsignedProgram(3001);
  // The table osslsigncode made for PeImage() (fake/signed_tables.h).
  std::string signed_saver = PeImage();
  // The entry points at offset 1024 and gives the table's size, and the table is appended after
  // it. The two must describe where the table lands for inspect to read it.
  scrsetup::testing::PutLe32(signed_saver, scrsetup::testing::PeCertificateEntryOffset(), 1024);
  scrsetup::testing::PutLe32(signed_saver, scrsetup::testing::PeCertificateEntryOffset() + 4,
                             static_cast<uint32_t>(scrsetup::testing::kRsaSignedTable.size()));
  signed_saver += scrsetup::testing::kRsaSignedTable;
  auto packed_screensaver = [&] {
    Json report = InspectJson(output_);
    return testing::ReadFile(output_).substr(report["StubSize"].get<size_t>(),
                                             report["ScreensaverSize"].get<size_t>());
  };

  testing::WriteFile(screensaver_, unsigned_saver);
  RunResult built = Run(BuildArguments({{"--sign", command}}));
  ASSERT_EQ(built.exit_code, 0) << built.err;
  EXPECT_EQ(testing::ReadFile(screensaver_), unsigned_saver) << "the file given is not signed";
  const std::string packed = packed_screensaver();
  EXPECT_EQ(packed.substr(0, 280), unsigned_saver.substr(0, 280));
  // 3001 bytes are padded to 3008, the next multiple of 8. The fake table's 8-byte header and
  // 8-byte body then make 3024.
  EXPECT_EQ(packed.size(), 3008u + 16u);
  // Skips the padded program and the table's 8-byte header, leaving only the table body.
  EXPECT_EQ(packed.substr(3008 + 8), "fakesig!");
  // The fake table is read as a table, but its contents are no PKCS#7, so inspect reports it as
  // unreadable.
  EXPECT_EQ(InspectJson(output_)["ScreensaverSignature"],
            "a certificate table that cannot be read: its certificate is not DER-encoded PKCS#7");

  testing::WriteFile(screensaver_, signed_saver);
  built = Run(BuildArguments({{"--sign", command}}));
  ASSERT_EQ(built.exit_code, 0) << built.err;
  // A file that is already signed is neither re-signed nor changed, and the note says so.
  EXPECT_NE(built.err.find("already carries a signature; packed as it is"), std::string::npos)
      << built.err;
  EXPECT_EQ(packed_screensaver(), signed_saver);
  EXPECT_EQ(InspectJson(output_)["ScreensaverSignature"],
            "signed by O=Aurora Works, CN=Aurora Makers (SHA-256, RSA), covers its bytes");

  testing::WriteFile(screensaver_, unsigned_saver);
  // Even with --sign given, "no" packs the file unsigned, byte for byte.
  built = Run(BuildArguments({{"--sign", command}, {"--sign-screensaver", "no"}}));
  ASSERT_EQ(built.exit_code, 0) << built.err;
  EXPECT_EQ(packed_screensaver(), unsigned_saver);
  EXPECT_EQ(InspectJson(output_)["ScreensaverSignature"], "unsigned");

  testing::WriteFile(screensaver_, "not a program");
  built = Run(BuildArguments({{"--sign", command}}));
  EXPECT_EQ(built.exit_code, 1);
  EXPECT_NE(built.err.find("is not a Windows program, so --sign cannot sign it"), std::string::npos)
      << built.err;
  // Only yes and no are accepted, so "maybe" is a usage error, status 2.
  built = Run(BuildArguments({{"--sign", command}, {"--sign-screensaver", "maybe"}}));
  EXPECT_EQ(built.exit_code, 2);
  EXPECT_NE(built.err.find("--sign-screensaver 'maybe' is neither yes nor no"), std::string::npos)
      << built.err;
}

// A screensaver changed after it was signed is a problem inspect --verify
// reports, stored or compressed.
TEST_F(SaverpackCliTest, InspectVerifyFindsAScreensaverChangedAfterSigning) {
  std::string signed_saver = scrsetup::testing::PeImage();
  scrsetup::testing::PutLe32(signed_saver, scrsetup::testing::PeCertificateEntryOffset(), 1024);
  scrsetup::testing::PutLe32(signed_saver, scrsetup::testing::PeCertificateEntryOffset() + 4,
                             static_cast<uint32_t>(scrsetup::testing::kEccSignedTable.size()));
  signed_saver += scrsetup::testing::kEccSignedTable;
  // One bit is changed after the table was made, so the signature no longer covers the bytes.
  signed_saver[700] ^= 1;
  testing::WriteFile(screensaver_, signed_saver);
  // The signature is judged on the bytes as installed, so coded and stored payloads must both be
  // found.
  for (const char* compress : {"none", "lzma"}) {
    SCOPED_TRACE(compress);
    ASSERT_EQ(Run(BuildArguments({{"--compress", compress}})).exit_code, 0);
    RunResult verified = Run({"inspect", "--verify", output_});
    EXPECT_EQ(verified.exit_code, 1);
    EXPECT_NE(verified.out.find("ScreensaverSignature    \"signed by CN=Aurora ECC (SHA-256, ECC), "
                                "does not cover its bytes\""),
              std::string::npos)
        << verified.out;
    EXPECT_NE((verified.out + verified.err)
                  .find("the screensaver's signature does not cover its bytes: its bytes are not "
                        "the ones signed"),
              std::string::npos)
        << verified.out << verified.err;
  }
}

// Per-user leftovers: each --remove-on-uninstall (or package-file line)
// travels after the tables in one spelling, and inspect lists them; a path
// outside the user's application data is refused naming where it was
// given; so are a stub whose marker lacks "leftovers" and a table holding
// the list's heading.
TEST_F(SaverpackCliTest, LeftoversTravelAfterTheTablesOnlyWhereTheStubRemovesThem) {
  // Returns "?" when the package cannot be read, so a comparison fails instead of the test
  // crashing.
  const auto language_block = [this]() -> std::string {
    auto file = OpenForReading(output_);
    auto location = file ? scrsetup::LocatePackage(*file) : std::nullopt;
    scrsetup::SetupRecord record;
    if (!location || !scrsetup::ReadRecord(*file, location->PackageEnd, record)) return "?";
    return scrsetup::ReadLanguageText(*file, location->PackageEnd, record).value_or("?");
  };
  const std::string ini = work_.Path("aurora.ini");
  // The second line mixes case and uses a forward slash. It must travel spelled %APPDATA%\Aurora,
  // as the expected block below shows.
  testing::WriteFile(ini, "remove-on-uninstall = %LOCALAPPDATA%\\Maker\\cache.bin\n"
                          "remove-on-uninstall = %AppData%/Aurora\n");
  RunResult build = Run(BuildArguments({{"--language", language_}}, {ini}));
  ASSERT_EQ(build.exit_code, 0) << build.err;
  // The list follows the table under its heading, with one Remove= line per path and CR LF
  // endings.
  EXPECT_EQ(language_block(), testing::ReadFile(language_) +
                                  "ScrSetup leftovers\r\nRemove=%LOCALAPPDATA%\\Maker\\cache.bin\r\n"
                                  "Remove=%APPDATA%\\Aurora\r\n");
  Json shown = InspectJson(output_);
  EXPECT_EQ(shown["RemoveOnUninstall"],
            Json::array({"%LOCALAPPDATA%\\Maker\\cache.bin", "%APPDATA%\\Aurora"}));
  EXPECT_EQ(shown["CheckMatchesFile"], "yes");
  EXPECT_NE(Run({"inspect", output_}).out.find("RemoveOnUninstall       \"%APPDATA%\\\\Aurora\""),
            std::string::npos);

  // Without a table the block holds the list alone; the same path twice is one.
  build = Run(BuildArguments({}, {"--remove-on-uninstall", "%APPDATA%\\Aurora",
                                  "--remove-on-uninstall", "%appdata%\\Aurora"}));
  ASSERT_EQ(build.exit_code, 0) << build.err;
  // The two spellings differ only in case and count as one path.
  EXPECT_EQ(language_block(), "ScrSetup leftovers\r\nRemove=%APPDATA%\\Aurora\r\n");
  // Without the option nothing is added.
  ASSERT_EQ(Run(BuildArguments()).exit_code, 0);
  // With no table and no leftovers, the language block stays empty.
  EXPECT_EQ(InspectJson(output_)["LanguageSize"], 0);
  EXPECT_EQ(InspectJson(output_)["RemoveOnUninstall"], Json::array());

  const struct {
    const char* path;
    const char* problem;
  } refused[] = {
      {"C:\\Users\\Tester\\AppData\\Roaming\\Aurora", "is not under %APPDATA% or %LOCALAPPDATA%"},
      {"%APPDATA%\\..\\Aurora", "has a '..' component"},
      {"%TEMP%\\Aurora", "is not under %APPDATA%"},
      {"%APPDATA%", "names the user's whole application data folder"},
      {"%APPDATA%\\Aurora\\*.ini", "holds '*'"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    const RunResult given = Run(BuildArguments({}, {"--remove-on-uninstall", c.path}));
    // From the command line a bad path is a usage error, status 2. From a package file it fails
    // with status 1, naming the file and line.
    EXPECT_EQ(given.exit_code, 2);
    EXPECT_NE(given.err.find("--remove-on-uninstall '" + std::string(c.path) + "' " + c.problem),
              std::string::npos)
        << given.err;
  }
  testing::WriteFile(ini, "title = Aurora\nremove-on-uninstall = %APPDATA%\\..\n");
  const RunResult from_file = Run(BuildArguments({}, {ini}));
  EXPECT_EQ(from_file.exit_code, 1);
  EXPECT_NE(from_file.err.find(ini + ":2: remove-on-uninstall '%APPDATA%\\..' has a '..'"),
            std::string::npos)
      << from_file.err;

  // A table that holds the heading itself would smuggle in a list.
  testing::WriteFile(language_, "Setup\r\nNext=Weiter\r\nScrSetup leftovers\r\n");
  // A table holding the heading line is refused, because the list after it would then be read from
  // the table.
  const RunResult smuggled = Run(BuildArguments({{"--language", language_}}));
  EXPECT_EQ(smuggled.exit_code, 1);
  EXPECT_NE(smuggled.err.find("holds the line \"ScrSetup leftovers\""), std::string::npos)
      << smuggled.err;

  // An older stub's uninstaller would leave them without a word.
  testing::WriteFile(stub_, scrsetup::testing::PeImage() + testing::PatternBytes(2048, 1) +
                                "ScrSetupStub:checked,lzma,lzma-blocks" + std::string(1, '\0'));
  // This stub's marker lacks "leftovers", so a build asking for removal must fail rather than pack
  // a list its uninstaller ignores.
  const RunResult old_stub = Run(BuildArguments({}, {"--remove-on-uninstall", "%APPDATA%\\A"}));
  EXPECT_EQ(old_stub.exit_code, 1);
  EXPECT_NE(old_stub.err.find("cannot remove files on uninstall (its marker does not name "
                              "\"leftovers\")"),
            std::string::npos)
      << old_stub.err;
  // The same stub still builds when no leftovers are asked for.
  EXPECT_EQ(Run(BuildArguments()).exit_code, 0);
}

}  // namespace
}  // namespace saverpack
