/*
 * Finds the DLLs a screensaver program imports that are neither listed Windows system DLLs nor API
 * sets, and turns them into warnings. ScreensaverImports parses the file bytes. ImportWarnings
 * passes the result to ForeignDlls, which checks regular and then delay-load imports through
 * IsWindowsDll. It adds a second warning when the import table was not read completely, and a
 * parse that yields no imports gives no warnings.
 */
#include "saverpack/screensaver/screensaver_imports.h"

#include <algorithm>
#include <iterator>

#include "saverpack/host/failure.h"

namespace saverpack {
namespace {

// The DLLs of Windows itself a screensaver may link against, lower case.
// Compilers' run-time libraries and redistributables are left out on
// purpose (msvcp140.dll, vcruntime140.dll, d3dx9_43.dll, xinput1_3.dll).
constexpr std::string_view kSystemDlls[] = {
    "advapi32.dll",   "avifil32.dll",   "avrt.dll",        "bcrypt.dll",     "cfgmgr32.dll",
    "comctl32.dll",   "comdlg32.dll",   "crypt32.dll",     "d2d1.dll",       "d3d10.dll",
    "d3d10_1.dll",    "d3d11.dll",      "d3d12.dll",       "d3d8.dll",       "d3d9.dll",
    "d3dcompiler_47.dll", "dbghelp.dll", "dciman32.dll",   "ddraw.dll",      "dinput.dll",
    "dinput8.dll",    "dnsapi.dll",     "dsound.dll",      "dwmapi.dll",     "dwrite.dll",
    "dxgi.dll",       "gdi32.dll",      "gdiplus.dll",     "glu32.dll",      "hid.dll",
    "imagehlp.dll",   "imm32.dll",      "iphlpapi.dll",    "kernel32.dll",   "kernelbase.dll",
    "mf.dll",         "mfplat.dll",     "mfreadwrite.dll", "mpr.dll",        "msacm32.dll",
    "mscms.dll",      "msctf.dll",      "msftedit.dll",    "msimg32.dll",    "msvcrt.dll",
    "msvfw32.dll",    "mswsock.dll",    "ncrypt.dll",      "netapi32.dll",   "normaliz.dll",
    "ntdll.dll",      "ole32.dll",      "oleacc.dll",      "oleaut32.dll",   "olepro32.dll",
    "opengl32.dll",   "powrprof.dll",   "propsys.dll",     "psapi.dll",      "riched20.dll",
    "rpcrt4.dll",     "secur32.dll",    "setupapi.dll",    "shcore.dll",     "shell32.dll",
    "shfolder.dll",   "shlwapi.dll",    "ucrtbase.dll",    "urlmon.dll",     "user32.dll",
    "userenv.dll",    "usp10.dll",      "uxtheme.dll",     "version.dll",    "windowscodecs.dll",
    "winhttp.dll",    "wininet.dll",    "winmm.dll",       "winscard.dll",   "winspool.drv",
    "wintrust.dll",   "wldap32.dll",    "ws2_32.dll",      "wsock32.dll",    "wtsapi32.dll",
    "xinput1_4.dll",  "xinput9_1_0.dll"};

// Only ASCII A to Z are lowered, and every other byte is kept as is, so matching ignores case only
// for ASCII names.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// substr never reads past the end: a text shorter than start yields itself, which then compares
// unequal.
bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

// Lowering first lets "KERNEL32.DLL" match the list. Any name starting with an API-set prefix
// counts, whatever follows it; other names are searched for linearly in kSystemDlls.
bool IsWindowsDll(std::string_view dll) {
  const std::string lower = Lower(dll);
  if (StartsWith(lower, "api-ms-win-") || StartsWith(lower, "ext-ms-")) return true;
  return std::find(std::begin(kSystemDlls), std::end(kSystemDlls), lower) != std::end(kSystemDlls);
}

// Duplicates are dropped regardless of case, and the first spelling met is the one kept. For
// example, "Foo.dll" among the imports and "FOO.DLL" among the delay imports give just "Foo.dll".
// Regular imports come before delay imports in the result.
std::vector<std::string> ForeignDlls(const scrsetup::PeImports& imports) {
  std::vector<std::string> foreign;
  std::vector<std::string> seen;
  for (const auto* table : {&imports.imports, &imports.delay_imports}) {
    for (const std::string& dll : *table) {
      const std::string lower = Lower(dll);
      if (IsWindowsDll(dll) || std::find(seen.begin(), seen.end(), lower) != seen.end()) continue;
      seen.push_back(lower);
      foreign.push_back(dll);
    }
  }
  return foreign;
}

std::optional<scrsetup::PeImports> ScreensaverImports(std::string_view bytes) {
  // The view's bytes are passed as unsigned chars without copying, so they must outlive the call;
  // an empty optional is what ImportWarnings treats as a file that is no Windows program.
  return scrsetup::ReadPeImports(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 bytes.size());
}

std::vector<std::string> ImportWarnings(const std::optional<scrsetup::PeImports>& imports) {
  std::vector<std::string> warnings;
  // A file that is no Windows program is left alone: authors' tests and
  // examples pack placeholders.
  if (!imports) return warnings;
  const std::vector<std::string> foreign = ForeignDlls(*imports);
  if (!foreign.empty()) {
    // One DLL gives "is" and "it", while two or more give "are" and "them", so the sentence agrees
    // with the count.
    const bool one = foreign.size() == 1;
    warnings.push_back("needs " + Listed(foreign) + ", which " + (one ? "is" : "are") +
                       " neither a Windows system DLL nor an API set, and the package does not "
                       "install " + (one ? "it" : "them") +
                       ": Windows will not start the screensaver on a machine without " +
                       (one ? "it" : "them") +
                       ". Link it statically (e.g. -static for mingw-w64) and build again");
  }
  // This check runs whether or not foreign DLLs were found, so both warnings can appear, with the
  // foreign-DLL warning first.
  if (!imports->complete) {
    warnings.push_back("has an import table that points outside the file; the DLLs it needs "
                       "cannot all be read (is the file damaged?)");
  }
  return warnings;
}

}  // namespace saverpack
