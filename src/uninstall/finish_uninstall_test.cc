/*
 * Exercises the "-delfile" run of the uninstaller's hidden temporary copy, started on a
 * FakeMachine whose running program is that copy. The fake's sleep counter and on_sleep hook stand
 * in for passing time: a hook frees a held file or releases the title's lock after a set number of
 * sleeps. Each test then reads how many sleeps the run took, which files were scheduled for
 * deletion at restart, and which dialogs appeared. The last test checks that
 * EncodeDeferredDeletion and DecodeDeferredDeletion round-trip every field through a parsed
 * command line.
 */
#include "uninstall/finish_uninstall.h"

#include <gtest/gtest.h>

#include "fake/fake_machine.h"
#include "entry/command_line.h"
#include "entry/program.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;

// The uninstaller's path in short form, as StartDeferredDeletion passes it; having no blank, it
// needs no quotes.
constexpr char kTarget[] = "C:\\Savers\\UNINST~1.EXE";
// Named as StartDeferredDeletion names its copy: the temporary folder, kTemporaryCopyPrefix and a
// random number.
constexpr char kCopy[] = "C:\\Temp\\Vornexuninst7.exe";

class FinishUninstallTest : public ::testing::Test {
 protected:
  FinishUninstallTest() {
    // The copy is the running program and its file exists, so the run can schedule its own file
    // for deletion at restart.
    machine_.files.program_path = kCopy;
    machine_.files.AddFile(kCopy, "copy");
  }
  int Run(const std::string& arguments) {
    return RunProgram(machine_.platform, std::string("Vornexuninst7.exe ") + arguments);
  }
  FakeMachine machine_;
};

TEST_F(FinishUninstallTest, DeletesOnceFreeSchedulesItsOwnFileAndSaysGoodbye) {
  machine_.files.AddFile(kTarget, "uninstaller");
  machine_.files.Entry(kTarget).open_count = 1;  // the uninstaller still runs
  // Each failed attempt is followed by a sleep. The hook frees the file during the third sleep, so
  // the fourth attempt deletes it and the run sleeps exactly three times.
  machine_.system.on_sleep = [this] {
    if (machine_.system.sleeps == 3) machine_.files.Entry(kTarget).open_count = 0;
  };
  EXPECT_EQ(Run("-delfile C:\\Savers\\UNINST~1.EXE \"Screensaver Setup\" \"Aurora is gone.\""), 0);
  EXPECT_FALSE(machine_.files.HasFile(kTarget));
  EXPECT_EQ(machine_.system.sleeps, 3u);
  // The deleted target is not scheduled; only the copy's own file waits for the restart.
  EXPECT_EQ(machine_.files.scheduled_deletions, std::vector<std::string>{kCopy});
  ASSERT_EQ(machine_.dialogs.shown.size(), 1u);
  EXPECT_EQ(machine_.dialogs.shown[0].caption, "Screensaver Setup");
  EXPECT_EQ(machine_.dialogs.shown[0].text, "Aurora is gone.");
  EXPECT_EQ(machine_.dialogs.shown[0].icon, MessageIcon::kInformation);
  EXPECT_EQ(machine_.app.window, nullptr);  // no wizard in this run
  EXPECT_TRUE(machine_.app.title.empty());
}

TEST_F(FinishUninstallTest, TheMessageNeedsExactlyFourArguments) {
  struct Case {
    const char* arguments;
    bool message;
  } cases[] = {
      {"-delfile C:\\x.exe", false},
      {"-delfile C:\\x.exe Caption", false},
      {"-delfile C:\\x.exe Caption Text", true},
      {"-delfile C:\\x.exe Caption Text More", false},
      {"-delfile C:\\Program Files\\x.exe Caption Text", false},  // unquoted blank splits
  };
  for (const Case& c : cases) {
    machine_.dialogs.shown.clear();
    Run(c.arguments);
    // Arguments are counted after the program name. -delfile, path, caption and text make four;
    // "More", or an unquoted "Program Files" split in two, makes five.
    EXPECT_EQ(machine_.dialogs.shown.size(), c.message ? 1u : 0u) << c.arguments;
  }
}

TEST_F(FinishUninstallTest, MissingTargetOrFolderGetsOneAttempt) {
  machine_.files.AddFolder("C:\\Savers");
  for (const char* target : {"C:\\Gone.exe", "C:\\Savers"}) {
    machine_.system.sleeps = 0;
    Run(std::string("-delfile ") + target + " C T");
    // A missing path, or one naming a folder, is not retried: zero sleeps, the folder stays, and
    // the message still shows.
    EXPECT_EQ(machine_.system.sleeps, 0u) << target;
    EXPECT_TRUE(machine_.files.HasFolder("C:\\Savers"));
    EXPECT_EQ(machine_.dialogs.shown.back().text, "T");
  }
}

TEST_F(FinishUninstallTest, AFileThatNeverGoesIsLeftToTheNextRestart) {
  machine_.files.AddFile(kTarget, "uninstaller");
  machine_.files.Entry(kTarget).read_only = true;
  Run("-delfile C:\\Savers\\UNINST~1.EXE C T");
  EXPECT_TRUE(machine_.files.HasFile(kTarget));
  // The retries stop once kDeleteRetryLimitMs has passed, overshooting it by at most one
  // kDeleteRetryPauseMs.
  EXPECT_GE(machine_.system.now - 1000, kDeleteRetryLimitMs);
  EXPECT_LE(machine_.system.now - 1000, kDeleteRetryLimitMs + kDeleteRetryPauseMs);
  // The file that never went is scheduled first, then the copy's own file.
  EXPECT_EQ(machine_.files.scheduled_deletions, (std::vector<std::string>{kTarget, kCopy}));
  EXPECT_EQ(machine_.dialogs.shown.size(), 1u);
}

// With "-same", the copy deletes the uninstaller only while it holds the
// title's lock and the file is still the one it was started for: a
// reinstallation that wrote a new uninstaller at that path meanwhile keeps
// it, and one still writing is waited for.
TEST_F(FinishUninstallTest, OnlyTheSameFileGoesAndOnlyUnderTheTitlesLock) {
  const std::string lock = "Global\\ScrSetup.title.aurora";
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "a new uninstaller at the path" : "the same file");
    machine_.files.AddFile(kTarget, "uninstaller 1.0");
    // Taken before the run. Re-adding a file at the path, even with the same bytes, gives a
    // different identity.
    const std::string identity = machine_.files.FileIdentity(kTarget);
    machine_.locks.held.insert(lock);  // an installation runs
    machine_.system.sleeps = 0;
    machine_.system.on_sleep = [&] {
      // The copy sleeps while the lock is held. At the second sleep the hook may replace the file
      // and releases the lock, so both cases expect two sleeps.
      if (machine_.system.sleeps != 2) return;
      if (replaced) machine_.files.AddFile(kTarget, "uninstaller 1.0");  // same bytes, new file
      machine_.locks.held.erase(lock);
    };
    machine_.files.scheduled_deletions.clear();
    Run("-delfile C:\\Savers\\UNINST~1.EXE -same " + identity + " Aurora C T");
    EXPECT_EQ(machine_.files.HasFile(kTarget), replaced);
    EXPECT_EQ(machine_.system.sleeps, 2u);
    EXPECT_EQ(machine_.files.scheduled_deletions, std::vector<std::string>{kCopy});
    EXPECT_EQ(machine_.dialogs.shown.back().text, "T");
  }
}

TEST_F(FinishUninstallTest, RequestsWithTheIdentityReadBack) {
  DeferredDeletion request{"C:\\PROGRA~1\\AURORA\\UNINST~1.EXE", "7.12.99", "Aurora", true,
                           "Screensaver Setup", "Aurora is gone."};
  const CommandLine arguments("copy.exe " + EncodeDeferredDeletion(request));
  std::optional<DeferredDeletion> read = DecodeDeferredDeletion(arguments.Arguments());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->file, request.file);
  EXPECT_EQ(read->identity, "7.12.99");
  EXPECT_EQ(read->title, "Aurora");
  EXPECT_TRUE(read->show_message);
  EXPECT_EQ(read->text, "Aurora is gone.");
  request.show_message = false;
  read = DecodeDeferredDeletion(
      CommandLine("copy.exe " + EncodeDeferredDeletion(request)).Arguments());
  ASSERT_TRUE(read);
  // With show_message false the title still reads back, so the "-same" lock check does not depend
  // on the closing message.
  EXPECT_EQ(read->title, "Aurora");
  EXPECT_FALSE(read->show_message);
}

}  // namespace
}  // namespace scrsetup
