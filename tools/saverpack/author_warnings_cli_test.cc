// What saverpack tells an author about a screensaver their users could not
// run or would find under another name, through the native binary, with
// screensavers built here by mingw-w64.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "saverpack/test_support.h"

namespace saverpack {
namespace {

using Json = nlohmann::json;

// exit_code stays -1 when the command did not exit normally.
struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Single-quotes `text` for a POSIX shell. Each embedded quote closes the quoting, adds an escaped
// quote and reopens, so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class AuthorWarningsTest : public ::testing::Test {
 protected:
  // Runs the saverpack binary with each argument quoted, so paths with spaces or quotes reach it
  // as single arguments.
  RunResult Run(const std::vector<std::string>& arguments) {
    std::string command = Quote(SAVERPACK_BINARY);
    // `command += ' '` returns the string itself, so the quoted argument is appended after the
    // space.
    for (const std::string& argument : arguments) (command += ' ') += Quote(argument);
    return Shell(command);
  }

  // Sends stdout and stderr to two fixed files in `outputs_`, which each call overwrites.
  // std::system returns a wait status, and the WIF macros turn it into an exit code.
  RunResult Shell(const std::string& command) {
    const std::string out = outputs_.Path("out"), err = outputs_.Path("err");
    const int status = std::system((command + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
    RunResult result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = testing::ReadFile(out);
    result.err = testing::ReadFile(err);
    return result;
  }

  // Compiles `source` with the x86-64 mingw-w64 compiler and `flags` into
  // work_/`output`; false (the test skipped) without the compiler.
  bool Compile(const std::string& source_name, const std::string& source,
               const std::string& output, const std::string& flags) {
    // Returns false before writing anything when the compiler is not on PATH.
    if (Shell("command -v x86_64-w64-mingw32-gcc").exit_code != 0) return false;
    testing::WriteFile(work_.Path(source_name), source);
    // Compiles from inside the work folder, so `output`, `source_name` and any library named in
    // `flags` are relative to it.
    const RunResult compiled =
        Shell("cd " + Quote(work_.Path("")) + " && x86_64-w64-mingw32-gcc -O1 -o " +
              Quote(output) + " " + Quote(source_name) + " " + flags);
    // A compile error is recorded as a test failure, and the false return then also makes the
    // caller skip.
    EXPECT_EQ(compiled.exit_code, 0) << compiled.err;
    return compiled.exit_code == 0;
  }

  // "--uninstall-entry" is kept last, so a test can drop it with pop_back.
  std::vector<std::string> Build(const std::string& screensaver) {
    return {"build",   "-o",      output_,         "--stub", stub_, "--screensaver",
            screensaver, "--title", "Star Field", "--uninstall-entry"};
  }

  // `work_` is declared before `output_` and `stub_`, so it exists when their initializers call
  // work_.Path.
  testing::TempFolder work_;
  testing::TempFolder outputs_;
  const std::string output_ = work_.Path("out.exe");
  const std::string stub_ = work_.Path("setup.exe");
};

// The helper DLL exports one function. kDynamicSaver imports it, so its import table names
// starhelp.dll.
constexpr const char* kHelperSource =
    "__declspec(dllexport) int helper_frames(void) { return 60; }\n";
// Uses only a system API. Built with -static, it imports only system DLLs.
constexpr const char* kStaticSaver =
    "#include <windows.h>\n"
    "int WINAPI WinMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) {\n"
    "  MessageBeep(0); return 0; }\n";
constexpr const char* kDynamicSaver =
    "#include <windows.h>\n"
    "__declspec(dllimport) int helper_frames(void);\n"
    "int WINAPI WinMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) {\n"
    "  MessageBeep(0); return helper_frames(); }\n";

TEST_F(AuthorWarningsTest, DllTheScreensaverNeedsAndInstalledNamesAreTold) {
  // The helper DLL is compiled before dynamic.scr, because the dynamic link line names
  // starhelp.dll. Any failed compile skips the test.
  if (!Compile("static.c", kStaticSaver, "star_field_static.scr", "-static -mwindows") ||
      !Compile("helper.c", kHelperSource, "starhelp.dll", "-shared") ||
      !Compile("dynamic.c", kDynamicSaver, "dynamic.scr", "starhelp.dll -mwindows")) {
    GTEST_SKIP() << "x86_64-w64-mingw32-gcc is not installed";
  }
  testing::WriteFile(stub_, testing::StubBytes());

  // Linked statically: nothing to warn of but the name the rule changes.
  RunResult build = Run(Build(work_.Path("star_field_static.scr")));
  ASSERT_EQ(build.exit_code, 0) << build.err;
  EXPECT_EQ(build.err.find("neither a Windows system DLL"), std::string::npos) << build.err;
  // The warning pairs each group of Windows versions with the name installed there. Here the two
  // names differ.
  EXPECT_NE(build.err.find("saverpack: warning: --screensaver file name "
                           "'star_field_static.scr' is installed as 'star_field_static.scr' on "
                           "Windows 95, 98, Me and NT 4.0; 'star_fie.scr' on Windows 2000, XP, "
                           "Vista, 7, 8, 10 and 11"),
            std::string::npos)
      << build.err;
  // The warning also suggests a name that would be the same on every version.
  EXPECT_NE(build.err.find("e.g. 'starfiel.scr'"), std::string::npos) << build.err;
  RunResult shown = Run({"inspect", output_, "--json"});
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  Json report = Json::parse(shown.out);
  // `inspect --json` reports the same two names as a structured list.
  EXPECT_EQ(report["InstalledNames"],
            Json::parse(R"([{"Versions": "Windows 95, 98, Me and NT 4.0",
                             "Name": "star_field_static.scr"},
                            {"Versions": "Windows 2000, XP, Vista, 7, 8, 10 and 11",
                             "Name": "star_fie.scr"}])"));
  // The name difference is only a build warning. The report's Warnings stay empty.
  EXPECT_TRUE(report["Warnings"].empty()) << report["Warnings"];
  const Json imports = report["Imports"];
  EXPECT_NE(std::find(imports.begin(), imports.end(), "KERNEL32.dll"), imports.end()) << imports;

  // Needing a DLL the package does not install, compressed or stored.
  for (const char* compress : {"lzma", "none"}) {
    SCOPED_TRACE(compress);
    std::vector<std::string> arguments = Build(work_.Path("dynamic.scr"));
    // --compress is appended after the Build arguments.
    arguments.insert(arguments.end(), {"--compress", compress});
    build = Run(arguments);
    ASSERT_EQ(build.exit_code, 0) << build.err;
    EXPECT_NE(build.err.find("saverpack: warning: --screensaver '" + work_.Path("dynamic.scr") +
                             "' needs starhelp.dll, which is neither a Windows system DLL nor "
                             "an API set"),
              std::string::npos)
        << build.err;
    EXPECT_NE(build.err.find("Link it statically (e.g. -static for mingw-w64)"),
              std::string::npos);
    // "dynamic" is short enough that both version groups install the same name, so the name
    // warning is absent.
    EXPECT_EQ(build.err.find("installed as"), std::string::npos) << build.err;
    shown = Run({"inspect", output_, "--json"});
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    report = Json::parse(shown.out);
    EXPECT_NE(std::find(report["Imports"].begin(), report["Imports"].end(), "starhelp.dll"),
              report["Imports"].end())
        << report["Imports"];
    // Exactly one warning: the DLL, and nothing about the name.
    ASSERT_EQ(report["Warnings"].size(), 1u);
    EXPECT_NE(report["Warnings"][0].get<std::string>().find("needs starhelp.dll"),
              std::string::npos);
    // The text form of inspect, which prints warnings and InstalledNames as lines.
    shown = Run({"inspect", output_});
    EXPECT_NE(shown.out.find("\nWarning: the screensaver needs starhelp.dll"), std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("\nInstalledNames          \"'dynamic.scr' on Windows 95, 98, Me "
                             "and NT 4.0; 'dynamic.scr' on Windows 2000"),
              std::string::npos)
        << shown.out;
  }
}

TEST_F(AuthorWarningsTest, MixedScriptReadmeGetsTheCodePagesAndTransliterates) {
  testing::WriteFile(stub_, testing::StubBytes());
  testing::WriteFile(work_.Path("saver.scr"), "placeholder");
  // Japanese, and an en dash the Japanese code page lacks.
  testing::WriteFile(work_.Path("readme.txt"),
                     "\xe3\x81\x9b\xe3\x81\xa4\nStars \xe2\x80\x93 at night\n");
  std::vector<std::string> arguments = Build(work_.Path("saver.scr"));
  arguments.insert(arguments.end(), {"--readme", work_.Path("readme.txt")});
  RunResult build = Run(arguments);
  // Without --codepage, the failure names code page 1252 and the code pages that hold the whole
  // text.
  EXPECT_EQ(build.exit_code, 1);
  EXPECT_NE(build.err.find("line 1: U+305B \"\xe3\x81\x9b\" has no code in code page 1252; "
                           "code page 936 holds the whole text, and with --transliterate"),
            std::string::npos)
      << build.err;
  EXPECT_NE(build.err.find("code pages 932, 936 and 949 do"), std::string::npos) << build.err;

  arguments.insert(arguments.end(), {"--codepage", "932"});
  build = Run(arguments);
  EXPECT_EQ(build.exit_code, 1);
  EXPECT_NE(build.err.find("line 2: U+2013"), std::string::npos) << build.err;

  // With --transliterate added, the en dash becomes "-". That is reported as a note, and the build
  // succeeds.
  arguments.push_back("--transliterate");
  build = Run(arguments);
  ASSERT_EQ(build.exit_code, 0) << build.err;
  EXPECT_NE(build.err.find("saverpack: note: --readme '" + work_.Path("readme.txt") +
                           "': U+2013 \"\xe2\x80\x93\" written as \"-\" (line 2)"),
            std::string::npos)
      << build.err;
}

// A package without an uninstall entry: build warns that check will fail
// it, and check says so in one failure with the fix, before any prefix.
TEST_F(AuthorWarningsTest, MissingUninstallEntryIsOneFailureWithTheFix) {
  testing::WriteFile(stub_, testing::StubBytes());
  testing::WriteFile(work_.Path("saver.scr"), "placeholder");
  std::vector<std::string> arguments = Build(work_.Path("saver.scr"));
  // Removes the last argument from Build.
  arguments.pop_back();  // --uninstall-entry
  RunResult build = Run(arguments);
  ASSERT_EQ(build.exit_code, 0) << build.err;
  EXPECT_NE(build.err.find("saverpack: warning: no --uninstall-entry: "), std::string::npos)
      << build.err;
  EXPECT_NE(build.err.find("build with --uninstall-entry"), std::string::npos) << build.err;

  // The Wine path does not exist, so no stage can run. The package check must still fail, exactly
  // once.
  RunResult check = Run({"check", output_, "--wine", "/nonexistent/wine"});
  EXPECT_EQ(check.exit_code, 1) << check.err;
  size_t failed = 0;
  // Counts occurrences of "\n  FAILED". `++at` steps past each match so the next search finds the
  // next one.
  for (size_t at = 0; (at = check.out.find("\n  FAILED", at)) != std::string::npos; ++at) ++failed;
  EXPECT_EQ(failed, 1u) << check.out;
  EXPECT_NE(check.out.find("FAILED      package: the package adds an uninstall entry: built "
                           "without --uninstall-entry"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("Build with --uninstall-entry"), std::string::npos) << check.out;
  // No "logs/" path appears, so no run produced a log.
  EXPECT_EQ(check.out.find("logs/"), std::string::npos) << check.out;
}

}  // namespace
}  // namespace saverpack
