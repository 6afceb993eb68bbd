/*
 * Checks WineMajorVersion on accepted and rejected version lines, and IsElf32Program on small
 * files whose headers differ only in the class byte, plus a script and a missing file.
 */
#include "saverpack/check/wine_architecture.h"

#include <gtest/gtest.h>

#include "saverpack/test_support.h"

namespace saverpack {
namespace {

TEST(WineArchitecture, VersionLinesAndLoaders) {
  EXPECT_EQ(WineMajorVersion("wine-8.0"), 8);
  EXPECT_EQ(WineMajorVersion("wine-10.0 (Debian 10.0~repack-6)"), 10);
  EXPECT_EQ(WineMajorVersion("wine-9.0-rc3"), 9);
  // Each form fails either the "wine-" prefix or the digit parse.
  for (const char* other : {"", "wine-", "wine-x", "Wine 8.0", "wine64-8.0"}) {
    EXPECT_FALSE(WineMajorVersion(other)) << other;
  }
  testing::TempFolder folder;
  // The two ELF files differ only in the fifth byte, the class: 1 for 32-bit, 2 for 64-bit.
  testing::WriteFile(folder.Path("elf32"), std::string("\x7f" "ELF\x01\x01\x01", 7));
  testing::WriteFile(folder.Path("elf64"), std::string("\x7f" "ELF\x02\x01\x01", 7));
  testing::WriteFile(folder.Path("script"), "#!/bin/sh\n");
  EXPECT_TRUE(IsElf32Program(folder.Path("elf32")));
  EXPECT_FALSE(IsElf32Program(folder.Path("elf64")));
  EXPECT_FALSE(IsElf32Program(folder.Path("script")));
  EXPECT_FALSE(IsElf32Program(folder.Path("missing")));
}

}  // namespace
}  // namespace saverpack
