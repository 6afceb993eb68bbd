/*
 * Checks which DLL names count as coming with Windows, and how ForeignDlls and ImportWarnings
 * treat a screensaver's imports. DLLs appearing in both tables are matched regardless of case, and
 * the first spelling in table order is the one kept.
 */
#include "saverpack/screensaver/screensaver_imports.h"

#include <gtest/gtest.h>

namespace saverpack {
namespace {

TEST(ScreensaverImports, WindowsDllsAndApiSets) {
  for (const char* dll : {"KERNEL32.dll", "user32.DLL", "opengl32.dll", "msvcrt.dll",
                          "api-ms-win-crt-runtime-l1-1-0.dll", "ext-ms-win-ntuser-l1-1-0.dll",
                          "WINSPOOL.DRV"}) {
    EXPECT_TRUE(IsWindowsDll(dll)) << dll;
  }
  // A bare "kernel32" without extension and a lone "api-ms-win" prefix are refused, so only whole
  // names match.
  for (const char* dll : {"libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
                          "msvcp140.dll", "VCRUNTIME140.dll", "d3dx9_43.dll", "glew32.dll",
                          "SDL2.dll", "kernel32", "api-ms-win"}) {
    EXPECT_FALSE(IsWindowsDll(dll)) << dll;
  }
}

TEST(ScreensaverImports, WarnsNamingEachForeignDllOnceWithTheFix) {
  scrsetup::PeImports imports;
  imports.imports = {"KERNEL32.dll", "libstdc++-6.dll", "libgcc_s_seh-1.dll", "msvcrt.dll"};
  imports.delay_imports = {"LIBSTDC++-6.DLL", "glew32.dll"};
  EXPECT_EQ(ForeignDlls(imports),
            (std::vector<std::string>{"libstdc++-6.dll", "libgcc_s_seh-1.dll", "glew32.dll"}));
  const std::vector<std::string> warnings = ImportWarnings(imports);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("needs libstdc++-6.dll, libgcc_s_seh-1.dll and glew32.dll, which "
                             "are neither a Windows system DLL nor an API set"),
            std::string::npos)
      << warnings[0];
  EXPECT_NE(warnings[0].find("-static for mingw-w64"), std::string::npos);

  // Resetting restores the defaults, so complete starts true again.
  imports = {};
  imports.imports = {"KERNEL32.dll", "api-ms-win-crt-heap-l1-1-0.dll"};
  EXPECT_TRUE(ImportWarnings(imports).empty());
  // An incomplete table alone, with only Windows DLLs, still yields one warning.
  imports.complete = false;
  EXPECT_EQ(ImportWarnings(imports).size(), 1u);
  EXPECT_TRUE(ImportWarnings(std::nullopt).empty());
}

}  // namespace
}  // namespace saverpack
