#include "saverpack/uninstaller/uninstallers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/program.h"
#include "fake/fake_machine.h"
#include "fake/package_builder.h"

namespace saverpack {
namespace {

using scrsetup::ScreensaverFolder;
using scrsetup::testing::FakeMachine;
using scrsetup::testing::PackageBuilder;

// The labels of the variants of `package` and, for each, the bytes
// UninstallerBytes makes of it.
struct Variants {
  std::vector<std::string> labels;
  std::vector<std::string> bytes;
};

// `package` is read as saverpack writes it: its record marked as followed
// by a check block.
Variants VariantsOf(PackageBuilder package, ScreensaverFolder folder) {
  package.record.RecordMarks |= scrsetup::kRecordMarkCheckBlock;
  FakeMachine machine;
  machine.files.AddFile("C:\\p.exe", package.MarkedBytes());
  std::unique_ptr<scrsetup::File> file =
      machine.files.OpenForReading("C:\\p.exe", scrsetup::ShareMode::kRead);
  const auto end = static_cast<int64_t>(package.Bytes().size());
  std::optional<std::vector<UninstallerVariant>> variants =
      UninstallerVariants(*file, end, package.FinalRecord(), std::nullopt, folder);
  EXPECT_TRUE(variants);
  Variants found;
  for (const UninstallerVariant& variant : variants.value_or(std::vector<UninstallerVariant>{})) {
    found.labels.push_back(variant.label);
    found.bytes.push_back(UninstallerBytes(*file, end, variant.record).value_or(""));
  }
  return found;
}

// A package that asks for the system folder may write its uninstaller with
// or without the mark, as the run may or may not write there: both are
// variants to sign, and each is byte for byte what an installation writes.
TEST(UninstallerVariants, ThePackagesAskingForTheSystemFolderHaveMarkedVariants) {
  PackageBuilder package = scrsetup::testing::RegisteringPackage();
  package.screensaver_folder = ScreensaverFolder::kSystem;

  const Variants beside = VariantsOf(package, ScreensaverFolder::kInstallation);
  EXPECT_EQ(beside.labels, (std::vector<std::string>{"as built"}));
  const Variants both = VariantsOf(package, ScreensaverFolder::kSystem);
  ASSERT_EQ(both.labels, (std::vector<std::string>{"as built", "as built, system folder"}));
  EXPECT_EQ(both.bytes[0], beside.bytes[0]);

  for (const bool administrator : {false, true}) {
    SCOPED_TRACE(administrator);
    FakeMachine machine;
    machine.session.administrator = administrator;
    machine.files.AddFile("C:\\Downloads\\setup.exe", package.MarkedBytes());
    machine.files.program_path = "C:\\Downloads\\setup.exe";
    ASSERT_EQ(scrsetup::RunProgram(machine.platform, "setup.exe -quiet C:\\S"), 0);
    EXPECT_EQ(machine.files.HasFile("C:\\Windows\\System32\\Aurora.scr"), administrator);
    EXPECT_TRUE(machine.files.Contents("C:\\S\\uninstall Aurora.exe") ==
                both.bytes[administrator ? 1 : 0]);
  }
}

}  // namespace
}  // namespace saverpack
