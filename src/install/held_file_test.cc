#include "install/held_file.h"

#include <gtest/gtest.h>

#include "fake/fake_machine.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;

constexpr char kScreensaver[] = "C:\\Savers\\Aurora.scr";

// A context on `machine` for the helpers that need no package.
struct Context {
  explicit Context(FakeMachine& machine)
      : run{machine.platform, flags, language, record, 0, check, machine.log} {}
  RunFlags flags;
  LanguageTable language;
  SetupRecord record = EmptyRecord();
  CheckBlockRead check;
  RunContext run;
};

// Who holds the installed file decides what becomes of it: its own
// screensaver is ended and the file goes; anything else that holds it is
// left alone, and the file is scheduled where this process may, or kept.
TEST(HeldFile, WhatHoldsTheFileDecidesItsRemoval) {
  enum Holder { kNobody, kItsScreensaver, kSlowScreensaver, kStubbornScreensaver, kOtherProgram };
  struct Case {
    const char* name;
    Holder holder;
    bool administrator;
    bool refuse_scheduling;
    FileRemoval expected;
    size_t ended;  // End requests
  } cases[] = {
      {"free", kNobody, true, false, FileRemoval::kGone, 0},
      {"its screensaver", kItsScreensaver, false, false, FileRemoval::kGone, 1},
      {"a screensaver slow to go", kSlowScreensaver, false, false, FileRemoval::kGone, 1},
      {"a screensaver that cannot be ended", kStubbornScreensaver, true, false,
       FileRemoval::kScheduled, 1},
      {"another program, administrator", kOtherProgram, true, false, FileRemoval::kScheduled, 0},
      {"another program, standard user", kOtherProgram, false, false, FileRemoval::kKept, 0},
      {"another program, scheduling refused", kOtherProgram, true, true, FileRemoval::kKept, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    machine.files.AddFile(kScreensaver, "scr");
    // A screensaver of the same name elsewhere is never ended.
    machine.files.AddFile("C:\\Other\\Aurora.scr", "scr");
    machine.processes.RunFrom("C:\\Other\\Aurora.scr");
    machine.session.administrator = c.administrator;
    machine.files.refuse_restart_deletion = c.refuse_scheduling;
    if (c.holder == kItsScreensaver) machine.processes.RunFrom("c:\\SAVERS\\aurora.scr");
    if (c.holder == kSlowScreensaver) machine.processes.RunFrom(kScreensaver, 3);
    if (c.holder == kStubbornScreensaver) {
      machine.processes.RunFrom(kScreensaver);
      machine.processes.running.back().endable = false;
    }
    if (c.holder == kOtherProgram) ++machine.files.Entry(kScreensaver).open_count;
    Context context(machine);

    EXPECT_EQ(RemoveScreensaverFile(context.run, kScreensaver), c.expected);
    EXPECT_EQ(machine.files.HasFile(kScreensaver), c.expected != FileRemoval::kGone);
    EXPECT_EQ(machine.processes.ended.size(), c.ended);
    ASSERT_FALSE(machine.processes.running.empty());
    EXPECT_EQ(machine.processes.running.front().image, "C:\\Other\\Aurora.scr");
    EXPECT_EQ(machine.files.scheduled_deletions.size(),
              c.expected == FileRemoval::kScheduled ? 1u : 0u);
  }
}

// The wait for ended processes is bounded by the clock, not by a count of
// looks, and pauses between looks.
TEST(HeldFile, TheWaitForEndedProcessesIsBounded) {
  FakeMachine machine;
  machine.files.AddFile(kScreensaver, "scr");
  machine.processes.RunFrom(kScreensaver, 1000000);  // never goes
  Context context(machine);
  EXPECT_EQ(EndProcessesRunningFrom(context.run, kScreensaver), 1);
  EXPECT_EQ(machine.system.sleeps, kProcessEndWaitMs / kProcessEndPollMs);
}

}  // namespace
}  // namespace scrsetup
