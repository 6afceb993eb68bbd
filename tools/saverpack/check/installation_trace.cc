/*
 * Reads what an installation leaves on a Wine prefix and compares it with an earlier snapshot. A
 * `reg export` text becomes a map of keys to values, the entries under a root a map of relative
 * paths to sizes, and a .lnk file yields its local target path. Two snapshots, before and after
 * the runs, go to RegistryAdded or TreeAdded, which report only what is new or changed and nothing
 * removed; RegistryAdded also drops keys matched by IsWineBookkeeping.
 */
#include "saverpack/check/installation_trace.h"

#include <cctype>
#include <filesystem>

#include "package/little_endian.h"

namespace saverpack {
namespace {

// The value line `line` ("\"name\"=data" or "@=data") into `values`.
void AddValue(std::string_view line, std::map<std::string, std::string>& values) {
  // The default value goes under "@", with everything after "=" as its data.
  if (line.rfind("@=", 0) == 0) {
    values["@"] = std::string(line.substr(2));
    return;
  }
  std::string name;
  // Starts past the opening quote the caller has seen; a backslash is dropped and the character
  // after it kept, so "Say \"hi\"" gives Say "hi". The loop stops at the closing quote.
  size_t i = 1;
  for (; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    name += line[i];
  }
  // Only a closing quote directly followed by "=" makes a value, whose data is kept verbatim with
  // quotes and type prefix; a line without a closing quote adds nothing.
  if (i + 1 < line.size() && line[i + 1] == '=') values[name] = std::string(line.substr(i + 2));
}

// The keys Wine fills as a display, a device or a service comes up.
constexpr std::string_view kWineBookkeeping[] = {
    "hkey_local_machine\\hardware\\",
    "hkey_local_machine\\system\\currentcontrolset\\control\\video",
    "hkey_local_machine\\system\\currentcontrolset\\control\\deviceclasses\\",
    "hkey_local_machine\\system\\currentcontrolset\\control\\class\\",
    "hkey_local_machine\\system\\currentcontrolset\\control\\servicecurrent",
    "hkey_local_machine\\system\\currentcontrolset\\enum\\",
    "hkey_local_machine\\system\\currentcontrolset\\hardware profiles\\",
    "hkey_local_machine\\system\\currentcontrolset\\services\\",
    "hkey_current_user\\software\\wine\\",
};

// Has no bounds check of its own; ShellLinkTarget checks the size before each read.
uint32_t U32At(std::string_view bytes, size_t offset) {
  return scrsetup::LoadLittleEndian<uint32_t>(
      reinterpret_cast<const unsigned char*>(bytes.data()) + offset);
}

}  // namespace

RegistrySnapshot ParseRegistryExport(std::string_view text) {
  RegistrySnapshot snapshot;
  // Points into the map of the key last seen, so lines before the first key, such as the header,
  // are dropped; std::map keeps the pointer valid as more keys are inserted.
  std::map<std::string, std::string>* values = nullptr;
  std::string line;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    // A continued line's next piece loses its leading spaces: "hex:01,02,\" and "  03,04" join to
    // "hex:01,02,03,04". The std::min turns an all-space piece into an empty one.
    if (!line.empty()) piece.remove_prefix(std::min(piece.find_first_not_of(' '), piece.size()));
    line += piece;
    // Key lines are never continued, so a key path ending in a backslash stays whole.
    if (!line.empty() && line.back() == '\\' && line.front() != '[') {
      line.pop_back();
      continue;
    }
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      // Indexing creates the key's map, so a key without values is still present, empty.
      values = &snapshot[line.substr(1, line.size() - 2)];
    } else if (values != nullptr && (line.front() == '"' || line.rfind("@=", 0) == 0)) {
      AddValue(line, *values);
    }
    line.clear();
  }
  return snapshot;
}

std::optional<std::string> RegistryString(std::string_view data) {
  if (data.size() < 2 || data.front() != '"' || data.back() != '"') return std::nullopt;
  std::string text;
  for (size_t i = 1; i + 1 < data.size(); ++i) {
    // The `i + 2` bound keeps a backslash just before the closing quote as it is; elsewhere the
    // backslash is dropped and the next character kept, so "\"C:\\\\x\"" gives C:\x.
    if (data[i] == '\\' && i + 2 < data.size()) ++i;
    text += data[i];
  }
  return text;
}

std::vector<RegistryItem> RegistryAdded(const RegistrySnapshot& before,
                                        const RegistrySnapshot& after) {
  std::vector<RegistryItem> added;
  for (const auto& [key, values] : after) {
    if (IsWineBookkeeping(key)) continue;
    auto old = before.find(key);
    // A key new to `after` is reported once as a key and then with each of its values; an existing
    // key reports only values that are new or hold other data. The result follows the maps' sorted
    // order.
    if (old == before.end()) added.push_back({key, "", ""});
    for (const auto& [name, data] : values) {
      if (old == before.end() || !old->second.contains(name) || old->second.at(name) != data) {
        added.push_back({key, name, data});
      }
    }
  }
  return added;
}

bool IsWineBookkeeping(std::string_view key) {
  std::string lower(key);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Some Wines export the control set by its number (ControlSet001).
  constexpr std::string_view kSystem = "hkey_local_machine\\system\\controlset";
  // The "controlset" segment starts 10 characters before kSystem's end; it is replaced up to the
  // next backslash, so "...\system\controlset001\control\video" becomes
  // "...\system\currentcontrolset\control\video" and matches the list.
  if (lower.rfind(kSystem, 0) == 0) {
    const size_t end = lower.find('\\', kSystem.size());
    lower.replace(kSystem.size() - 10, end - (kSystem.size() - 10), "currentcontrolset");
  }
  for (std::string_view start : kWineBookkeeping) {
    if (lower.rfind(start, 0) == 0) return true;
  }
  return false;
}

bool IsEmptyKey(const RegistrySnapshot& registry, const std::string& key) {
  // Keys below come after `key` but not right after it: "Key\\A" sorts
  // after "KeyX", so every key that starts with `key` is looked at.
  for (auto at = registry.lower_bound(key); at != registry.end(); ++at) {
    if (at->first.rfind(key, 0) != 0) break;
    // A key counts only if it is `key` itself or lies below it: "...\LumivaneX" starts with
    // "...\Lumivane" but is a sibling, and its values are ignored.
    const bool below = at->first.size() == key.size() || at->first[key.size()] == '\\';
    if (below && !at->second.empty()) return false;
  }
  return true;
}

FileTree ReadFileTree(const std::string& root) {
  FileTree tree;
  std::error_code error;
  std::filesystem::recursive_directory_iterator walk(root, error), end;
  // An error ends the walk and what was read so far is returned; a missing root gives an empty
  // tree.
  for (; !error && walk != end; walk.increment(error)) {
    const std::filesystem::directory_entry& entry = *walk;
    const std::string path = std::filesystem::relative(entry.path(), root, error).generic_string();
    // Links are left out, and the iterator's default options do not enter linked folders.
    if (entry.is_symlink(error)) continue;
    if (entry.is_directory(error)) {
      tree[path] = {true, 0};
    } else {
      tree[path] = {false, static_cast<uint64_t>(entry.file_size(error))};
    }
  }
  return tree;
}

std::vector<std::string> TreeAdded(const FileTree& before, const FileTree& after) {
  std::vector<std::string> added;
  for (const auto& [path, entry] : after) {
    auto old = before.find(path);
    // An entry counts when new or when its folder flag or size differs; a file rewritten at the
    // same size does not.
    if (old == before.end() || old->second != entry) added.push_back(path);
  }
  return added;
}

std::optional<std::string> ShellLinkTarget(std::string_view bytes) {
  constexpr size_t kHeaderSize = 76;
  if (bytes.size() < kHeaderSize || U32At(bytes, 0) != kHeaderSize) return std::nullopt;
  const uint32_t flags = U32At(bytes, 20);
  size_t offset = kHeaderSize;
  if (flags & 0x1) {
    if (offset + 2 > bytes.size()) return std::nullopt;
    // The item ID list is skipped by its u16 size plus the two bytes of that size.
    offset += 2 + scrsetup::LoadLittleEndian<uint16_t>(
                      reinterpret_cast<const unsigned char*>(bytes.data()) + offset);
  }
  // Twenty bytes are needed to read the link info's size, flags and local base path offset (at
  // offset + 16).
  if (!(flags & 0x2) || offset + 20 > bytes.size()) return std::nullopt;
  const uint32_t info_size = U32At(bytes, offset);
  const uint32_t info_flags = U32At(bytes, offset + 8);
  const uint32_t path_offset = U32At(bytes, offset + 16);
  if (!(info_flags & 0x1) || path_offset >= info_size || offset + info_size > bytes.size()) {
    return std::nullopt;
  }
  std::string_view info = bytes.substr(offset, info_size);
  std::string_view path = info.substr(path_offset);
  // The path ends at the first NUL, or at the end of the link info when there is none.
  return std::string(path.substr(0, path.find('\0')));
}

}  // namespace saverpack
