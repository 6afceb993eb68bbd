/*
 * Checks the shipped-stub search with no files at all. StubCandidates is run on program paths for
 * each shipped layout and for roots, and ChooseStub is driven by problem callbacks backed by a map
 * or by a fixed rule. The tests check which place is chosen, that a failure names every place with
 * its reason, and that stub is untouched on failure. The last test checks that only the two exact
 * architecture names are accepted.
 */
#include "saverpack/pack/shipped_stub.h"

#include <gtest/gtest.h>

#include <map>

namespace saverpack {
namespace {

using Paths = std::vector<std::string>;

// Every layout saverpack ships in, for both architectures.
TEST(ShippedStubTest, CandidatesForEveryLayout) {
  // Each case gives a program path, an architecture and the full, ordered list of places expected
  // for it.
  struct Case {
    const char* name;
    std::string program;
    StubArch arch;
    Paths expected;
  } cases[] = {
      {"build tree",
       "/src/build/native/bin/saverpack",
       StubArch::kX86,
       {"/src/build/native/bin/setup-x86.exe", "/src/build/native/share/saverpack/setup-x86.exe",
        "/src/build/win32/bin/setup.exe"}},
      {"build tree, x64",
       "/src/build/native/bin/saverpack",
       StubArch::kX64,
       {"/src/build/native/bin/setup-x64.exe", "/src/build/native/share/saverpack/setup-x64.exe",
        "/src/build/win64/bin/setup.exe"}},
      {"Debian package",
       "/usr/bin/saverpack",
       StubArch::kX64,
       {"/usr/bin/setup-x64.exe", "/usr/share/saverpack/setup-x64.exe", "/win64/bin/setup.exe"}},
      {"Windows zip",
       "C:\\Tools\\saverpack-1.0.0\\saverpack.exe",
       StubArch::kX86,
       {"C:\\Tools\\saverpack-1.0.0\\setup-x86.exe", "C:\\Tools\\share\\saverpack\\setup-x86.exe",
        "C:\\win32\\bin\\setup.exe"}},
      {"Windows build tree",
       "Z:\\src\\build\\win32\\bin\\saverpack.exe",
       StubArch::kX64,
       {"Z:\\src\\build\\win32\\bin\\setup-x64.exe",
        "Z:\\src\\build\\win32\\share\\saverpack\\setup-x64.exe",
        "Z:\\src\\build\\win64\\bin\\setup.exe"}},
      {"drive root", "C:\\saverpack.exe", StubArch::kX86, {"C:\\setup-x86.exe"}},
      {"file system root", "/saverpack", StubArch::kX86, {"/setup-x86.exe"}},
      {"one folder down",
       "/opt/saverpack",
       StubArch::kX86,
       {"/opt/setup-x86.exe", "/share/saverpack/setup-x86.exe"}},
      {"no folder at all", "saverpack", StubArch::kX86, {}},
  };
  // The root cases show the walk-up stopping: "/usr/bin" reaches "/win64/bin/setup.exe" at the
  // root, "C:\saverpack.exe" gets only its own folder, and a bare name gets nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StubCandidates(c.program, c.arch), c.expected);
  }
}

// Three places, and each case marks a different set of them as unusable; ChooseStub must take the
// first usable one and report no failure.
TEST(ShippedStubTest, TheFirstUsablePlaceIsTaken) {
  const Paths candidates = {"/a/setup-x64.exe", "/b/setup-x64.exe", "/c/setup.exe"};
  struct Case {
    const char* name;
    std::map<std::string, std::string> problems;  // the places that cannot be taken
    std::string chosen;
  } cases[] = {
      {"all there", {}, "/a/setup-x64.exe"},
      {"first missing", {{"/a/setup-x64.exe", "No such file or directory"}}, "/b/setup-x64.exe"},
      {"only the last",
       {{"/a/setup-x64.exe", "No such file or directory"}, {"/b/setup-x64.exe", "Is a directory"}},
       "/c/setup.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A place missing from the map has no problem, so it can be taken.
    auto problem = [&c](const std::string& path) -> std::optional<std::string> {
      auto found = c.problems.find(path);
      if (found == c.problems.end()) return std::nullopt;
      return found->second;
    };
    // Would stay "unchanged" if ChooseStub did not write the chosen place.
    std::string stub = "unchanged";
    EXPECT_FALSE(ChooseStub(candidates, StubArch::kX64, problem, stub));
    EXPECT_EQ(stub, c.chosen);
  }
}

TEST(ShippedStubTest, NoUsablePlaceNamesEveryOneAndItsProblem) {
  const Paths candidates = {"/a/setup-x86.exe", "/b/setup-x86.exe"};
  auto problem = [](const std::string& path) -> std::optional<std::string> {
    // path[1] is the letter after the leading slash, so "/a/…" and "/b/…" get different reasons.
    return path[1] == 'a' ? "No such file or directory" : "Permission denied";
  };
  std::string stub = "unchanged";
  std::optional<Failure> failure = ChooseStub(candidates, StubArch::kX86, problem, stub);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->exit_code, kExitBadInput);
  // The message lists places in candidate order, each with its reason, followed by the hint to use
  // --stub.
  EXPECT_EQ(failure->message,
            "no --stub given, and the x86 installer stub that ships with saverpack is not where it "
            "was looked for:\n"
            "  /a/setup-x86.exe: No such file or directory\n"
            "  /b/setup-x86.exe: Permission denied\n"
            "Name the installer program with --stub FILE.");
  // A failure must leave stub as the caller set it.
  EXPECT_EQ(stub, "unchanged");
}

TEST(ShippedStubTest, ArchitectureNames) {
  EXPECT_EQ(StubArchNamed("x86"), StubArch::kX86);
  EXPECT_EQ(StubArchNamed("x64"), StubArch::kX64);
  // Near-misses fail: an empty name, a capital letter, aliases such as x86_64, amd64 and i686, and
  // a trailing space.
  for (const char* name : {"", "X86", "x86_64", "amd64", "i686", "x64 "}) {
    EXPECT_EQ(StubArchNamed(name), std::nullopt) << name;
  }
  EXPECT_EQ(StubArchName(StubArch::kX64), "x64");
}

}  // namespace
}  // namespace saverpack
