/*
 * Checks the lock name a title gets and how AcquireTitleLock asks for it on a FakeMachine, whose
 * lock table records every request with its wait. The cases cover a free name and a held name,
 * each with the global namespace known and refused. They also check that a taken lock is let go
 * once its holder is destroyed.
 */
#include "install/title_lock_name.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake/fake_machine.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;

TEST(TitleLockName, IsGlobalWithTheTitlesLettersInLowerCase) {
  FakeMachine machine;
  // The title's capitals are lowered and its blank is kept, so "Aurora XP" becomes "aurora xp"
  // after the fixed prefix.
  EXPECT_EQ(TitleLockName(PathRules(machine.system), "Aurora XP"), "Global\\ScrSetup.title.aurora xp");
}

// The name without its namespace serves only where the system refuses the
// name itself: a lock another run holds is never sidestepped by it.
TEST(TitleLockName, TheNameWithoutItsNamespaceServesOnlyWhereTheNameIsRefused) {
  const std::string global = "Global\\ScrSetup.title.aurora";
  const std::string plain = "ScrSetup.title.aurora";
  struct Case {
    const char* name;
    bool knows_global_namespace;
    std::string held;  // by another run
    const char* taken;  // nullptr: none
    std::vector<std::string> asked;
  } cases[] = {
      {"free", true, "", "Global\\ScrSetup.title.aurora", {global}},
      {"held by another run", true, global, nullptr, {global}},
      {"before Windows 2000, free", false, "", "ScrSetup.title.aurora", {global, plain}},
      {"before Windows 2000, held", false, plain, nullptr, {global, plain}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    machine.locks.knows_global_namespace = c.knows_global_namespace;
    // A name put in held before the call stands for a lock that another run holds.
    if (!c.held.empty()) machine.locks.held.insert(c.held);
    {
      // The enclosing braces end the holder's life before the final count, so a lock taken here
      // must be gone from held again by then.
      const std::unique_ptr<HeldTitleLock> lock = AcquireTitleLock(machine.locks, global, 5000);
      EXPECT_EQ(lock != nullptr, c.taken != nullptr);
      if (c.taken) {
        EXPECT_TRUE(machine.locks.held.contains(c.taken));
      }
    }
    std::vector<std::string> asked;
    for (const auto& [name, wait_ms] : machine.locks.requests) {
      asked.push_back(name);
      EXPECT_EQ(wait_ms, 5000u);
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(machine.locks.held.size(), c.held.empty() ? 0u : 1u);  // taken, then let go
  }
}

}  // namespace
}  // namespace scrsetup
