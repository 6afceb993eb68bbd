/*
 * Wraps the Win32 registry behind the Registry and RegistryKey seams. Open and Create each return
 * a Win32Key that owns the opened handle with full access, or null when the call fails. Win32Key
 * reads strings in two queries (size, then data), writes string and DWORD values, lists value
 * names by index and deletes values; the handle closes when the key object goes. DeleteTree
 * removes every subkey depth-first before removing the key itself.
 */
#include "win32/win32_registry.h"

#include <windows.h>

#include "win32/scoped_handle.h"

namespace scrsetup::win32 {
namespace {

HKEY RootKey(RegistryRoot root) {
  return root == RegistryRoot::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

class Win32Key : public RegistryKey {
 public:
  explicit Win32Key(HKEY key) : key_(key) {}

  ValueRead ReadString(const std::string& name, std::string* value) override {
    DWORD type = 0, size = 0;
    // The first query passes no buffer and only learns the type and the byte size, terminator
    // included.
    if (RegQueryValueExA(key_.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
      return ValueRead::kMissing;
    }
    // An existing value of another type, such as REG_DWORD, is reported apart from a missing one.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ValueRead::kWrongType;
    std::string data(size, '\0');
    // A size of zero skips the second query and yields an empty string with kString.
    if (size > 0 && RegQueryValueExA(key_.get(), name.c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS) {
      return ValueRead::kMissing;
    }
    // The stored bytes may or may not end in NUL, so the text is cut at the first one: "abc"
    // stored as 4 bytes becomes "abc".
    data.resize(size);
    *value = data.substr(0, data.find('\0'));
    return ValueRead::kString;
  }

  bool WriteString(const std::string& name, const std::string& value) override {
    // The size counts the terminating NUL, so "abc" is written as 4 bytes.
    return RegSetValueExA(key_.get(), name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  }

  bool WriteDword(const std::string& name, uint32_t value) override {
    DWORD data = value;
    return RegSetValueExA(key_.get(), name.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof(data)) == ERROR_SUCCESS;
  }

  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    // The longest value name the registry allows, on the heap: the stub
    // keeps every stack frame small.
    std::vector<char> name(16384);
    for (DWORD index = 0;; ++index) {
      // The length is in-out and is reset on each pass; on success it holds the name's length
      // without its NUL.
      DWORD length = static_cast<DWORD>(name.size());
      // Any failure ends the list, including the end of the values.
      if (RegEnumValueA(key_.get(), index, name.data(), &length, nullptr, nullptr, nullptr,
                        nullptr) != ERROR_SUCCESS) {
        break;
      }
      names.emplace_back(name.data(), length);
    }
    return names;
  }

  bool DeleteValue(const std::string& name) override {
    return RegDeleteValueA(key_.get(), name.c_str()) == ERROR_SUCCESS;
  }

 private:
  ScopedKey key_;
};

// Deletes `path` below `parent` with all its subkeys, depth-first.
bool DeleteKeyTree(HKEY parent, const std::string& path) {
  HKEY raw = nullptr;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_ALL_ACCESS, &raw) != ERROR_SUCCESS) return false;
  {
    // The handle is closed at the end of this block, before the key itself is deleted.
    ScopedKey key(raw);
    char name[256];
    for (;;) {
      DWORD length = sizeof(name);
      // Index 0 is asked for each time because deleting a subkey moves the rest down. The loop
      // ends when none is left or one cannot be deleted.
      if (RegEnumKeyExA(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) !=
              ERROR_SUCCESS ||
          !DeleteKeyTree(key.get(), std::string(name, length))) {
        break;
      }
    }
  }
  // This is attempted even after a failed subkey deletion, and its result decides the return
  // value.
  return RegDeleteKeyA(parent, path.c_str()) == ERROR_SUCCESS;
}

}  // namespace

std::unique_ptr<RegistryKey> Win32Registry::Open(RegistryRoot root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(RootKey(root), path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    return nullptr;
  }
  return std::make_unique<Win32Key>(key);
}

std::unique_ptr<RegistryKey> Win32Registry::Create(RegistryRoot root, const std::string& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(RootKey(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return std::make_unique<Win32Key>(key);
}

bool Win32Registry::DeleteTree(RegistryRoot root, const std::string& path) {
  return DeleteKeyTree(RootKey(root), path);
}

}  // namespace scrsetup::win32
