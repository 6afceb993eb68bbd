/*
 * Tests the trace readers: a registry export with CRLF endings, an escaped value name, a default,
 * a continued hex line and an empty key; registry and file tree comparisons; and shell links built
 * byte by byte.
 */
#include "saverpack/check/installation_trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "package/little_endian.h"

namespace saverpack {
namespace {

constexpr std::string_view kExport =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Lumivane\\Aurora]\r\n"
    "\"FileName_\"=\"C:\\\\Program Files\\\\Aurora\\\\Aurora.scr\"\r\n"
    "@=\"default\"\r\n"
    "\"Say \\\"hi\\\"\"=dword:00000001\r\n"
    "\"Long\"=hex:01,02,\\\r\n"
    "  03,04\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Empty]\r\n";

TEST(InstallationTraceTest, RegistryExportIsReadWithEscapesDefaultsAndContinuedLines) {
  RegistrySnapshot snapshot = ParseRegistryExport(kExport);
  // The header and blank lines make no keys, while the key without values still counts.
  ASSERT_EQ(snapshot.size(), 2u);
  const auto& values = snapshot.at("HKEY_CURRENT_USER\\Software\\Lumivane\\Aurora");
  EXPECT_EQ(values.at("FileName_"), "\"C:\\\\Program Files\\\\Aurora\\\\Aurora.scr\"");
  EXPECT_EQ(RegistryString(values.at("FileName_")), "C:\\Program Files\\Aurora\\Aurora.scr");
  EXPECT_EQ(RegistryString(values.at("@")), "default");
  EXPECT_EQ(values.at("Say \"hi\""), "dword:00000001");
  EXPECT_EQ(RegistryString(values.at("Say \"hi\"")), std::nullopt);
  // The continued line's leading spaces are gone, joining "hex:01,02," and "03,04".
  EXPECT_EQ(values.at("Long"), "hex:01,02,03,04");
  EXPECT_TRUE(snapshot.at("HKEY_CURRENT_USER\\Software\\Empty").empty());
}

TEST(InstallationTraceTest, AddedKeysAndValuesLeaveOutWhatWasThereAndWinesOwn) {
  RegistrySnapshot before = ParseRegistryExport(kExport);
  RegistrySnapshot after = before;
  // A changed value is reported with its new data; the new key below yields one item for itself
  // and one for its value.
  after["HKEY_CURRENT_USER\\Software\\Lumivane\\Aurora"]["FileName_"] = "\"C:\\\\x.scr\"";
  after["HKEY_LOCAL_MACHINE\\Software\\New"]["DisplayName"] = "\"Aurora\"";
  // The Hardware, Wine and both video keys, one with its control set named by number, are Wine
  // bookkeeping and must not appear in the result.
  after["HKEY_LOCAL_MACHINE\\Hardware\\DEVICEMAP\\VIDEO"]["x"] = "\"y\"";
  after["HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters"];
  after["HKEY_LOCAL_MACHINE\\System\\ControlSet001\\Control\\Video\\{1}"]["x"] = "\"y\"";
  after["HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Video\\{1}"]["x"] = "\"y\"";
  const std::vector<RegistryItem> expected{
      {"HKEY_CURRENT_USER\\Software\\Lumivane\\Aurora", "FileName_", "\"C:\\\\x.scr\""},
      {"HKEY_LOCAL_MACHINE\\Software\\New", "", ""},
      {"HKEY_LOCAL_MACHINE\\Software\\New", "DisplayName", "\"Aurora\""},
  };
  EXPECT_EQ(RegistryAdded(before, after), expected);
  EXPECT_TRUE(RegistryAdded(after, after).empty());
}

TEST(InstallationTraceTest, AKeyIsEmptyOnlyWhenNoKeyBelowItHoldsAValue) {
  RegistrySnapshot registry;
  registry["HKEY_CURRENT_USER\\Software\\Lumivane"];
  registry["HKEY_CURRENT_USER\\Software\\Lumivane\\Aurora"];
  // A sibling whose name merely starts with the key's; its value must not make the key non-empty.
  registry["HKEY_CURRENT_USER\\Software\\LumivaneX"]["v"] = "\"1\"";
  EXPECT_TRUE(IsEmptyKey(registry, "HKEY_CURRENT_USER\\Software\\Lumivane"));
  registry["HKEY_CURRENT_USER\\Software\\Lumivane\\Aurora"]["StartID"] = "dword:00000001";
  EXPECT_FALSE(IsEmptyKey(registry, "HKEY_CURRENT_USER\\Software\\Lumivane"));
}

TEST(InstallationTraceTest, TreeListsNewAndResizedEntriesButNotLinkedOnes) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("trace_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "Program Files");
  const FileTree before = ReadFileTree(root.string());
  std::filesystem::create_directories(root / "Program Files/Aurora");
  std::ofstream(root / "Program Files/Aurora/Aurora.scr") << "12345";
  std::error_code error;  // a host without symbolic links just has none
  // A link to the file system's root; were it followed, the walk would cover the whole drive, and
  // the expected lists below show it is not.
  std::filesystem::create_directory_symlink(root.root_path(), root / "link", error);
  const FileTree after = ReadFileTree(root.string());
  EXPECT_EQ(after.at("Program Files/Aurora/Aurora.scr"), (TreeEntry{false, 5}));
  // "Program Files" was there before with the same entry, so only the new folder and file appear.
  EXPECT_EQ(TreeAdded(before, after),
            (std::vector<std::string>{"Program Files/Aurora", "Program Files/Aurora/Aurora.scr"}));
  // Rewriting truncates the file to six bytes; its folder keeps size 0, so only the file shows as
  // resized.
  std::ofstream(root / "Program Files/Aurora/Aurora.scr") << "123456";
  EXPECT_EQ(TreeAdded(after, ReadFileTree(root.string())),
            (std::vector<std::string>{"Program Files/Aurora/Aurora.scr"}));
  std::filesystem::remove_all(root);
}

// A shell link as Wine's shell link object writes one: header, an item ID
// list, then the link info with its local base path.
std::string Link(uint32_t flags, uint32_t info_flags, std::string_view path) {
  // The 76-byte header holds its size at 0 and the link flags at 20; the two-byte ID list follows,
  // so link info begins at 80.
  std::string bytes(76, '\0');
  scrsetup::StoreLittleEndian<uint32_t>(bytes.data(), 76);
  scrsetup::StoreLittleEndian<uint32_t>(bytes.data() + 20, flags);
  bytes += std::string("\x02\x00\xAA\xBB", 4);  // an item ID list of 2 bytes
  // The link info has a 28-byte header whose local base path offset (at 16) is also 28, so the
  // path and its NUL follow directly; its size field covers the path.
  std::string info(28, '\0');
  info += std::string(path) + '\0';
  scrsetup::StoreLittleEndian<uint32_t>(info.data(), static_cast<uint32_t>(info.size()));
  scrsetup::StoreLittleEndian<uint32_t>(info.data() + 4, 28);
  scrsetup::StoreLittleEndian<uint32_t>(info.data() + 8, info_flags);
  scrsetup::StoreLittleEndian<uint32_t>(info.data() + 16, 28);
  return bytes + info + std::string(8, '\0');
}

TEST(InstallationTraceTest, ShellLinkTargetIsItsLocalBasePath) {
  EXPECT_EQ(ShellLinkTarget(Link(0x3, 0x1, "C:\\Program Files\\Aurora\\Aurora.scr")),
            "C:\\Program Files\\Aurora\\Aurora.scr");
  // The link info is in the bytes but flag 0x2 is clear, so it is not read.
  EXPECT_EQ(ShellLinkTarget(Link(0x1, 0x1, "C:\\x")), std::nullopt);  // no link info
  // Link info flag 0x1, which marks a local base path, is clear.
  EXPECT_EQ(ShellLinkTarget(Link(0x3, 0x2, "C:\\x")), std::nullopt);  // no local path
  const std::string cut = Link(0x3, 0x1, "C:\\x");
  // Ninety bytes end before the 80 + 20 needed to read the link info.
  EXPECT_EQ(ShellLinkTarget(cut.substr(0, 90)), std::nullopt);
  EXPECT_EQ(ShellLinkTarget("not a link"), std::nullopt);
}

}  // namespace
}  // namespace saverpack
