/*
 * Runs RunProgram end to end on a FakeMachine. Each test places a package built by PackageBuilder
 * at the program's path and passes a command line. It then checks what the fake files, registry,
 * dialogs, shell and application show: which run the switches choose, where silent installations
 * go, the exit codes, the help text and the lines of the log file.
 */
#include "entry/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fake/fake_machine.h"
#include "fake/package_builder.h"
#include "package/check_block.h"
#include "wizard/tscr_setup.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;
using testing::PackageBuilder;

// The cases trace the switch test. "-SILENT" matches once lowered, while "/silent" and "-quiet2"
// do not and leave the wizard shown. "-delfile" alone or as "-Delfile" falls back to a normal run;
// only the exact form with a file schedules a deletion.
TEST(Program, SwitchesDecideTheRun) {
  struct Case {
    const char* command_line;
    bool shown;         // the wizard window is shown by the message loop
    bool installed;     // the screensaver was installed at once
    size_t deletions;   // restart deletions: a -delfile run
  } cases[] = {
      {"setup.exe", true, false, 0},
      {"setup.exe -SILENT", false, true, 0},
      {"setup.exe -previewonly", true, false, 0},
      {"setup.exe -delfile", true, false, 0},
      {"setup.exe -Delfile C:\\x.exe", true, false, 0},
      {"setup.exe -delfile C:\\x.exe", false, false, 1},
      {"setup.exe /silent", true, false, 0},
      // A setup package takes "-quiet" as "-silent".
      {"setup.exe \" -QUIET \"", false, true, 0},
      {"setup.exe -quiet2", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    FakeMachine machine;
    PackageBuilder package;
    SetCountedText(package.record.DefaultFolder, "C:\\Savers");
    machine.files.AddFile(machine.files.program_path, package.Bytes());
    // Every case ends with exit code 0, including the wizard runs that install nothing.
    EXPECT_EQ(RunProgram(machine.platform, c.command_line), 0);
    EXPECT_EQ(machine.app.shown, c.shown);
    EXPECT_EQ(machine.files.HasFile("C:\\Savers\\Aurora.scr"), c.installed);
    EXPECT_EQ(machine.files.scheduled_deletions.size(), c.deletions);
    // A deletion run returns before SetTitle, so its title stays empty.
    EXPECT_EQ(machine.app.title, c.deletions ? "" : "Screensaver Setup");
  }
}

// Install pressed in a wizard started with -previewonly writes nothing.
TEST(Program, PreviewOnlyReachesTheInstallation) {
  for (const char* command_line : {"setup.exe -previewonly", "setup.exe"}) {
    SCOPED_TRACE(command_line);
    FakeMachine machine;
    PackageBuilder package;
    SetCountedText(package.record.DefaultFolder, "C:\\Savers");
    machine.files.AddFile(machine.files.program_path, package.Bytes());
    // The click fires once the message loop starts, so each run reaches the installation step
    // without a user.
    machine.app.on_message_loop = [&machine] { machine.app.window->events.btnNextClick(); };
    EXPECT_EQ(RunProgram(machine.platform, command_line), 0);
    const bool preview = std::string(command_line).find("-previewonly") != std::string::npos;
    EXPECT_EQ(machine.files.HasFile("C:\\Savers\\Aurora.scr"), !preview);
    // The preview run shows exactly one dialog, its notice, while the normal run shows none.
    EXPECT_EQ(machine.dialogs.shown.size(), preview ? 1u : 0u);  // the preview notice
  }
}

TEST(Program, RunFlagsFromArgumentOne) {
  struct Case {
    const char* command_line;
    bool silent, quiet, preview;
    const char* folder;
  } cases[] = {
      {"s.exe -silent C:\\S", true, false, false, "C:\\S"},
      {"s.exe -Quiet C:\\S", true, true, false, "C:\\S"},
      {"s.exe \"\t-quiet \"", true, true, false, ""},
      {"s.exe -silent -quiet", true, false, false, "-quiet"},
      {"s.exe -previewonly -quiet", false, false, true, ""},
      {"s.exe /quiet", false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    const RunFlags flags = ReadRunFlags(CommandLine(c.command_line));
    EXPECT_EQ(flags.SilentMode, c.silent);
    EXPECT_EQ(flags.QuietMode, c.quiet);
    EXPECT_EQ(flags.PreviewOnlyMode, c.preview);
    EXPECT_EQ(flags.SilentFolder, c.folder);
  }
}

// A machine-scope package run by a user who may write neither Program Files
// nor HKEY_LOCAL_MACHINE installs for that user: the wizard offers the
// per-user folder, "-silent" uses it, and "-silent FOLDER" keeps its folder
// and fails when that cannot be written.
TEST(Program, AStandardUserInstallsForThemselves) {
  constexpr char kOwn[] = "C:\\Users\\Tester\\AppData\\Local\\Programs\\Aurora\\";
  constexpr char kEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora";
  struct Case {
    const char* command_line;
    int exit_code;
    const char* installed;  // the screensaver file, or ""
  } cases[] = {
      {"setup.exe -silent", kExitOk, "Aurora.scr"},
      {"setup.exe -quiet", kExitOk, "Aurora.scr"},
      {"setup.exe -silent \"C:\\Program Files\\Aurora\"", kExitInstallFailed, ""},
      {"setup.exe", kExitOk, ""},  // the wizard waits on its first page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    FakeMachine machine;
    // The fake refuses creation under Program Files and denies HKLM, so the machine-scope package
    // must fall back to the user's own folder.
    machine.files.RefuseCreateIn("C:\\Program Files");
    machine.registry.deny_local_machine = true;
    PackageBuilder package;
    package.record.AddUninstallEntry = 1;
    SetCountedText(package.record.DefaultFolder, "<Program Files>");
    SetCountedText(package.record.DefaultSubfolder, "Aurora");
    machine.files.AddFile(machine.files.program_path, package.Bytes());
    EXPECT_EQ(RunProgram(machine.platform, c.command_line), c.exit_code);
    // Only the wizard builds a window; a silent installation runs without one.
    if (machine.app.window) {
      EXPECT_EQ(machine.app.window->texts[Control::edDirectory].rfind(kOwn, 0) == 0,
                c.exit_code == kExitOk);
    }
    // A non-empty installed name means both the file and the HKCU entry exist. HKLM never receives
    // the entry in any case.
    EXPECT_EQ(machine.files.HasFile(std::string(kOwn) + "Aurora.scr"), *c.installed != '\0');
    EXPECT_EQ(machine.registry.HasKey(RegistryRoot::kCurrentUser, kEntry), *c.installed != '\0');
    EXPECT_FALSE(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntry));
  }
}

TEST(Program, SilentFailuresEndWithTheirExitCodes) {
  FakeMachine machine;
  // Bytes that are no package make a silent run exit 1. A wizard run on the same machine exits 0,
  // and neither run shows the window.
  machine.files.AddFile(machine.files.program_path, "not a package");
  EXPECT_EQ(RunProgram(machine.platform, "setup.exe -silent"), 1);
  EXPECT_EQ(RunProgram(machine.platform, "setup.exe"), 0);
  EXPECT_FALSE(machine.app.shown);

  FakeMachine other;
  other.files.AddFile(other.files.program_path, PackageBuilder().Bytes());
  // An unreachable folder gives exit 2 with no message box, since silent runs report only through
  // the exit code.
  EXPECT_EQ(RunProgram(other.platform, "setup.exe -silent Q:\\Nowhere"), 2);
  EXPECT_TRUE(other.dialogs.shown.empty());

  FakeMachine copy_failure;  // the disk fills during the copy
  copy_failure.files.AddFile(copy_failure.files.program_path, PackageBuilder().Bytes());
  // The fake's write limit on C:\S makes the copy fail part way through.
  copy_failure.files.LimitWrites("C:\\S", 5);
  EXPECT_EQ(RunProgram(copy_failure.platform, "setup.exe -silent C:\\S"), 2);
  EXPECT_TRUE(copy_failure.dialogs.shown.empty());
  // The failed copy leaves no partly written screensaver behind.
  EXPECT_FALSE(copy_failure.files.HasFile("C:\\S\\Aurora.scr"));
}

// "-quiet" installs as "-silent" does, but hands the screensaver to no
// verb: nothing opens. "-log FILE" may stand anywhere, as winget appends
// it, and is no folder.
TEST(Program, QuietOpensNothingAndTheLogOptionStandsAnywhere) {
  struct Case {
    const char* command_line;
    const char* folder;
    size_t verbs;
  } cases[] = {
      {"setup.exe -silent", "C:\\Savers\\", 1},
      {"setup.exe -quiet", "C:\\Savers\\", 0},
      {"setup.exe -quiet -log C:\\l.txt", "C:\\Savers\\", 0},
      {"setup.exe -quiet -LOG \"C:\\l.txt\" \"D:\\Fleet\"", "D:\\Fleet\\", 0},
      {"setup.exe -log C:\\l.txt -quiet D:\\Fleet", "D:\\Fleet\\", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    FakeMachine machine;
    machine.files.AddFolder("D:\\");
    PackageBuilder package;
    SetCountedText(package.record.DefaultFolder, "C:\\Savers");
    machine.files.AddFile(machine.files.program_path, package.Bytes());
    EXPECT_EQ(RunProgram(machine.platform, c.command_line), kExitOk);
    EXPECT_TRUE(machine.files.HasFile(std::string(c.folder) + "Aurora.scr"));
    // Shell requests count the verbs: a silent run hands the screensaver to one, a quiet run to
    // none.
    EXPECT_EQ(machine.shell.requests.size(), c.verbs);
    EXPECT_TRUE(machine.dialogs.shown.empty());
    EXPECT_FALSE(machine.app.shown);
  }
}

// "-?" and "-help" list every switch and exit code and run nothing else.
TEST(Program, HelpListsTheSwitchesAndExitCodes) {
  // Help wins even when followed by -quiet: nothing is installed and no window opens.
  for (const char* command_line : {"setup.exe -?", "setup.exe -HELP", "setup.exe -help -quiet"}) {
    SCOPED_TRACE(command_line);
    FakeMachine machine;
    PackageBuilder package;
    SetCountedText(package.record.DefaultFolder, "C:\\Savers");
    machine.files.AddFile(machine.files.program_path, package.Bytes());
    EXPECT_EQ(RunProgram(machine.platform, command_line), kExitOk);
    ASSERT_EQ(machine.dialogs.shown.size(), 1u);
    const std::string& text = machine.dialogs.shown[0].text;
    for (const HelpLine& line : kSwitchHelp) EXPECT_NE(text.find(line.term), std::string::npos);
    // Each code must appear after a CR LF and before a tab, which is the layout HelpText writes.
    for (const char* code : {"\r\n0\t", "\r\n1\t", "\r\n2\t", "\r\n3010\t"}) {
      EXPECT_NE(text.find(code), std::string::npos) << code;
    }
    EXPECT_FALSE(machine.files.HasFile("C:\\Savers\\Aurora.scr"));
    EXPECT_FALSE(machine.app.shown);
  }
}

// The lines of the log from `path` on `machine`, without their CR LF.
std::vector<std::string> LogLines(FakeMachine& machine, const std::string& path) {
  std::vector<std::string> lines;
  const std::string& text = machine.files.Contents(path);
  // Every line must end in CR LF. A trailing piece without one fails the test and ends the loop.
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The log holds a line for each step of an installation and of its
// removal, appended to one file; a log that cannot be written changes
// nothing.
TEST(Program, TheLogHoldsEachStep) {
  FakeMachine machine;
  PackageBuilder package = testing::RegisteringPackage();
  machine.files.AddFile(machine.files.program_path,
                        package.CheckedBytes(PackageFacts{"1.2", "Lumivane", ""}));
  machine.files.AddFolder("C:\\Logs");
  // The folder name holds a single non-ASCII byte; the expected lines show that the log writes it
  // as two UTF-8 bytes.
  ASSERT_EQ(RunProgram(machine.platform, "setup.exe -quiet C:\\Sav\xe9 -log C:\\Logs\\run.log"),
            kExitOk);
  std::vector<std::string> lines = LogLines(machine, "C:\\Logs\\run.log");
  const std::string kEntry =
      "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora";
  // These first lines must match in this order. Later lines are checked only for presence with
  // has, since the test fixes no order for them.
  const std::vector<std::string> expected_install = {
      "start\tinstall\tpackage=C:\\Downloads\\setup.exe\tversion=1.2\tmode=quiet\tuser=Tester\t"
      "administrator=yes\tscope=machine\tlanguage=English\tcodepage=1252",
      "folder\tcreated\tC:\\Sav\xc3\xa9",  // UTF-8
      "file\tcreated\tC:\\Sav\xc3\xa9\\Aurora.scr",
      "file\tcreated\tC:\\Sav\xc3\xa9\\Aurora Readme.txt",
      "file\tcreated\tC:\\Sav\xc3\xa9\\uninstall Aurora.exe",
      "verb\tskipped\tinstall\tC:\\Sav\xc3\xa9\\Aurora.scr",
      "registry\twritten\t" + kEntry + "\tDisplayName",
  };
  ASSERT_GE(lines.size(), expected_install.size());
  for (size_t i = 0; i < expected_install.size(); ++i) EXPECT_EQ(lines[i], expected_install[i]);
  const auto has = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("registry\twritten\t" + kEntry + "\tDisplayVersion"));
  EXPECT_TRUE(has("link\tcreated\tC:\\Users\\Tester\\Desktop\\Preview Aurora.lnk"));
  EXPECT_TRUE(has("registry\twritten\tHKCU\\Software\\Lumivane\\Aurora\tFileName_"));
  // The installation's last line is the exit line with its code.
  EXPECT_EQ(lines.back(), "exit\t0");

  // The removal, with its screensaver running, appends to the same log.
  const std::string screensaver = "C:\\Sav\xe9\\Aurora.scr";
  // A fake process running from the screensaver makes the removal end it first. The log therefore
  // shows the process line before the file deletion.
  const uint32_t id = machine.processes.RunFrom(screensaver);
  machine.files.program_path = "C:\\Sav\xe9\\uninstall Aurora.exe";
  // A fresh application lets the second run start clean, while the files, including the log, carry
  // over.
  machine.app = testing::FakeApplication();
  ASSERT_EQ(RunProgram(machine.platform, "x -log C:\\Logs\\run.log -quiet"), kExitOk);
  const size_t installed = lines.size();
  lines = LogLines(machine, "C:\\Logs\\run.log");
  ASSERT_GT(lines.size(), installed + 3);
  EXPECT_EQ(lines[installed].rfind("start\tuninstall\t", 0), 0u) << lines[installed];
  EXPECT_EQ(lines[installed + 1],
            "process\tended\t" + std::to_string(id) + "\tC:\\Sav\xc3\xa9\\Aurora.scr");
  EXPECT_EQ(lines[installed + 2], "file\tdeleted\tC:\\Sav\xc3\xa9\\Aurora.scr");
  // Drops the installation's lines. has captures lines by reference, so the checks below see only
  // the removal's lines.
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(installed));
  EXPECT_TRUE(has("registry\tremoved\t" + kEntry));
  EXPECT_TRUE(has("link\tremoved\tC:\\Users\\Tester\\Desktop\\Preview Aurora.lnk"));
  EXPECT_EQ(lines.back(), "exit\t0");
}

TEST(Program, ALogThatCannotBeWrittenChangesNothing) {
  // The files and registry values a run leaves, the log's own folder aside.
  const auto run = [](const std::string& log) {
    FakeMachine machine;
    machine.files.AddFile(machine.files.program_path, testing::RegisteringPackage().Bytes());
    machine.files.AddFolder("C:\\Full");
    machine.files.LimitWrites("C:\\Full", 10);
    machine.files.AddFile("C:\\Full\\read-only.log", "");
    machine.files.Entry("C:\\Full\\read-only.log").read_only = true;
    EXPECT_EQ(RunProgram(machine.platform, "setup.exe -quiet C:\\S" + log), kExitOk);
    std::vector<std::string> files;
    for (const std::string& path : machine.files.AllFiles()) {
      if (path.rfind("C:\\Full\\", 0) != 0) files.push_back(path);
    }
    files.push_back(std::to_string(machine.registry.ValueNames(
        RegistryRoot::kLocalMachine,
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora").size()));
    return files;
  };
  const std::vector<std::string> unlogged = run("");
  EXPECT_NE(std::find(unlogged.begin(), unlogged.end(), "C:\\S\\uninstall Aurora.exe"),
            unlogged.end());
  // Three logs that cannot be written: one in a missing folder, one in a folder with a write
  // limit, and a read-only file.
  for (const char* log : {" -log C:\\NoSuchFolder\\run.log", " -log C:\\Full\\run.log",
                          " -log C:\\Full\\read-only.log"}) {
    SCOPED_TRACE(log);
    // Each must leave the same files and value count as the run without a log.
    EXPECT_EQ(run(log), unlogged);
  }
}

// A -log naming a file that is not a log (one the run replaces or deletes,
// the package itself) is never written to: the log goes beside it, its
// refusal first, and the run ends as it would without it.
TEST(Program, ALogNamingAnotherFileGoesBesideIt) {
  FakeMachine machine;
  const std::string package =
      testing::RegisteringPackage().CheckedBytes(PackageFacts{"1.0", "Lumivane", ""});
  machine.files.AddFile(machine.files.program_path, package);
  ASSERT_EQ(RunProgram(machine.platform, "setup.exe -quiet C:\\S"), kExitOk);
  // The targets are the installed screensaver, the installed uninstaller and the package itself.
  // The log for each goes to the target's path with ".log" added.
  for (const std::string target : {"C:\\S\\Aurora.scr", "C:\\S\\uninstall Aurora.exe",
                                    "C:\\Downloads\\setup.exe"}) {
    SCOPED_TRACE(target);
    const std::string before = machine.files.Contents(target);
    // A fresh application for each run, on the same files.
    machine.app = testing::FakeApplication();
    EXPECT_EQ(RunProgram(machine.platform, "setup.exe -quiet -log \"" + target + "\""), kExitOk);
    // The target's bytes stay unchanged, so the run never wrote its log into them.
    EXPECT_EQ(machine.files.Contents(target), before);
    const std::vector<std::string> lines = LogLines(machine, target + ".log");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "log\trefused\t" + target + "\tnot-a-log");
    EXPECT_EQ(lines[1].rfind("start\tinstall\t", 0), 0u);
    EXPECT_EQ(lines.back(), "exit\t0");
    // Removing the beside-log makes the next target's first line its own refusal.
    ASSERT_TRUE(machine.files.RemoveFile(target + ".log"));
  }
  // The removal, logging "into" the screensaver it deletes.
  machine.files.program_path = "C:\\S\\uninstall Aurora.exe";
  machine.app = testing::FakeApplication();
  // The removal deletes the very file the log names, while its log ends normally beside it.
  EXPECT_EQ(RunProgram(machine.platform, "x -quiet -log C:\\S\\Aurora.scr"), kExitOk);
  EXPECT_FALSE(machine.files.HasFile("C:\\S\\Aurora.scr"));
  EXPECT_EQ(LogLines(machine, "C:\\S\\Aurora.scr.log").back(), "exit\t0");
}

// A damaged package's log says what is damaged.
TEST(Program, TheLogNamesTheDamage) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* what;
  } cases[] = {
      {"cut before its end signature", [](std::string& bytes) { bytes.resize(bytes.size() / 2); },
       "end-signature"},
      {"a flipped readme byte", [](std::string& bytes) { bytes[bytes.find("Read me")] ^= 1; },
       "blocks-or-record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    std::string bytes =
        testing::RegisteringPackage().CheckedBytes(PackageFacts{"1.0", "Lumivane", ""});
    c.damage(bytes);
    machine.files.AddFile(machine.files.program_path, bytes);
    // Both damages make the quiet run exit with kExitPackageUnreadable.
    EXPECT_EQ(RunProgram(machine.platform, "setup.exe -quiet -log C:\\run.log"),
              kExitPackageUnreadable);
    const std::vector<std::string> lines = LogLines(machine, "C:\\run.log");
    ASSERT_GE(lines.size(), 2u);
    // The damage line comes just before the final exit line.
    EXPECT_EQ(lines[lines.size() - 2],
              std::string("package\tdamaged\tC:\\Downloads\\setup.exe\t") + c.what);
  }
}

}  // namespace
}  // namespace scrsetup
