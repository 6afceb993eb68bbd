#!/bin/bash
# Checks both installer stubs as files: they import only system DLLs (and
# none of the calls older Windows versions lack), have a
# load-configuration directory that takes the dependencies of those DLLs from
# the system folder, carry the application manifest, and hold no end
# signature of their own (a stub without a package must never be taken for
# one), and carry the version saverpack --version shows.
set -euo pipefail

status=0
check() {  # CONDITION MESSAGE
  if eval "$1"; then echo "ok: $2"; else echo "FAILED: $2"; status=1; fi
}

version=$("$SAVERPACK" --version)
version=${version#saverpack }.0
# Calls the stub looks up rather than imports (each absent from some Windows
# version it starts on: 95, 98, Me, NT 4.0, 2000 or XP; the window's dark
# title bar and control themes are Vista's and XP's, the frame at a
# monitor's own DPI Windows 10's).
# Exactly the calls the stub looks up by name (LaterCall, LaterCallLoading,
# LaterKernelCall of src/win32/later_calls.h): tests/layer_check.sh checks it.
later_calls='GetLongPathNameA|SetDefaultDllDirectories|SetDllDirectoryA|SHGetKnownFolderPath|CheckTokenMembership|CreateToolhelp32Snapshot|Process32First|Process32Next|Module32First|QueryFullProcessImageNameA|GetUserDefaultUILanguage|DwmSetWindowAttribute|SetWindowTheme|AdjustWindowRectExForDpi|GetSystemWow64DirectoryA'
system_dlls='^(KERNEL32|USER32|GDI32|SHELL32|OLE32|OLEAUT32|COMCTL32|ADVAPI32|COMDLG32|MSVCRT|UXTHEME|SHLWAPI)\.DLL$'
for stub in "$SETUP_EXE" "$SETUP_EXE_I686"; do
  arch=$(basename "$(dirname "$(dirname "$stub")")")
  check '[[ -f $stub ]]' "$arch stub exists"
  [[ -f $stub ]] || continue
  objdump=x86_64-w64-mingw32-objdump
  [[ $arch == win32 ]] && objdump=i686-w64-mingw32-objdump
  imports=$($objdump -p "$stub" | awk '/DLL Name:/ {print toupper($3)}' | sort -u)
  echo "$arch imports: $(echo $imports) ($(stat -c %s "$stub") bytes)"
  foreign=$(grep -Ev "$system_dlls" <<<"$imports" || true)
  check '[[ -z $foreign ]]' "$arch stub imports only system DLLs${foreign:+ (not: $foreign)}"
  # Calls that older Windows versions lack are looked up when needed: one
  # imported would keep the stub from starting there.
  late=$($objdump -p "$stub" | grep -owE "$later_calls" | sort -u | tr '\n' ' ' || true)
  check '[[ -z $late ]]' "$arch stub imports no call that one of Windows 95 to XP lacks${late:+ (imports: $late)}"
  size=112  # the load-configuration directory's size, PE32+
  [[ $arch == win32 ]] && size=72
  # "RVA SIZE-FIELD DEPENDENT-LOAD-FLAGS" (nothing when data directory entry
  # 10 is empty or points outside the file), read by the core's pe_header.h.
  read -r rva size_field load_flags < <("$STUB_HEADER" load-config "$stub") || true
  echo "$arch load configuration: rva ${rva:-none}, size ${size_field:-none}, dependent load flags ${load_flags:-none}"
  check '[[ -n $rva && $size_field == "$size" ]]' "$arch stub has a load-configuration directory of $size bytes"
  check '[[ $load_flags == 2048 ]]' "$arch stub loads the dependencies of system DLLs from the system folder"
  check '! grep -qa -e Vornex.sig -e ScUnin.sig "$stub"' "$arch stub holds no end signature"
  check 'grep -qa "Microsoft.Windows.Common-Controls" "$stub"' "$arch stub asks for common controls 6"
  check 'grep -qa "highestAvailable" "$stub"' "$arch stub requests the highest available level"
  check '! grep -qa "supportedOS" "$stub"' "$arch stub declares no supported OS (GetVersionExA stays as it is)"
  # The version resource's strings, UTF-16: with the NULs gone each value
  # follows its name.
  versions=$(tr -d '\0' <"$stub" | grep -ao -e 'FileVersion[0-9.]*' -e 'ProductVersion[0-9.]*' |
    sort | tr '\n' ' ')
  check '[[ $versions == "FileVersion$version ProductVersion$version " ]]' \
    "$arch stub's version resource says $version (it says: $versions)"
done
[[ $status == 0 ]] && echo "stub files: passed"
exit $status
