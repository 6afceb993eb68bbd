// What an installation leaves on a Wine prefix, read from the outside: the
// registry as `reg export` writes it, the files of drive C: and the
// targets of shell links. Each snapshot is compared with one taken before,
// and only what is new or changed counts as made by the runs between.
//
//   reg export text (after decoding from UTF-16):
//     Windows Registry Editor Version 5.00
//     [HKEY_CURRENT_USER\Software\Lumivane\Aurora]      a key
//     "FileName_"="C:\\Program Files\\Aurora\\Aurora.scr"  a value: "name"=data
//     @="default value"                                   the key's default
//     "Data"=hex:01,02,\                                  a line ending in "\"
//       03                                                goes on in the next
//
//   shell link (.lnk), the parts read here (little-endian):
//     0   u32 header size (76)          20  u32 link flags
//     76  [u16 size, item ID list]      when flags & 0x1 (HasLinkTargetIDList)
//     ..  link info: u32 size, u32 header size, u32 flags,
//         u32 volume ID offset, u32 local base path offset (from the link
//         info's start), ...; the local base path is a NUL-ended ANSI text,
//         present when flags & 0x2 (HasLinkInfo) and link info flags & 0x1
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace saverpack {

// Key path -> value name ("@" for the default value) -> data as written
// after "=" ("\"text\"", "dword:00000001", "hex(7):..."). A key without
// values is present with an empty map.
using RegistrySnapshot = std::map<std::string, std::map<std::string, std::string>>;

// Reads the text of one `reg export` (UTF-8); lines it does not know are
// skipped.
RegistrySnapshot ParseRegistryExport(std::string_view text);

// The text of a string value's data ("\"C:\\\\x\"" -> "C:\x"); nullopt for
// data of another type.
std::optional<std::string> RegistryString(std::string_view data);

// One key or value of `after` that `before` lacks or holds otherwise:
// `value` empty for a key, with `data` then empty.
struct RegistryItem {
  std::string key;
  std::string value;
  std::string data;
  bool operator==(const RegistryItem&) const = default;
};
// Keys under Wine's own bookkeeping (devices, the display, Wine's settings),
// which Wine changes by itself as programs start, are left out.
std::vector<RegistryItem> RegistryAdded(const RegistrySnapshot& before,
                                        const RegistrySnapshot& after);

// Whether `key` is one of Wine's own, changed by Wine as programs start.
bool IsWineBookkeeping(std::string_view key);

// Whether `key` of `registry` holds no value, nor does any key below it.
bool IsEmptyKey(const RegistrySnapshot& registry, const std::string& key);

// One file or folder under a root: its size (0 for a folder).
struct TreeEntry {
  bool folder = false;
  uint64_t size = 0;
  bool operator==(const TreeEntry&) const = default;
};
// Relative path ('/' between names) -> entry.
using FileTree = std::map<std::string, TreeEntry>;

// Everything below `root`; symbolic links are not followed.
FileTree ReadFileTree(const std::string& root);

// The paths of `after` that `before` lacks or holds with another size.
std::vector<std::string> TreeAdded(const FileTree& before, const FileTree& after);

// The target of the shell link in `bytes` (its local base path); nullopt
// when the bytes hold none.
std::optional<std::string> ShellLinkTarget(std::string_view bytes);

}  // namespace saverpack
