// Little-endian integers in byte strings: the byte order of every format
// this program reads and writes (the setup record, the check block, the
// signature store, the PE header).
//
// The formats are laid out as packed structs with their offsets asserted
// (setup_record.h, check_block.h, signature_store.h) and copied in and out
// whole; integers at computed offsets (the PE header's fields, a field of
// the check block) go through LoadLittleEndian and StoreLittleEndian. Both
// copy bytes as they are, which is right only on a little-endian host: every
// host this program is built for is one, and the assertion below says so.
#pragma once

#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace scrsetup {

static_assert(std::endian::native == std::endian::little,
              "the formats are read and written in the host's byte order");

// A packed layout or an integer: anything copied byte for byte.
template <typename T>
concept StoredAsBytes = std::is_trivially_copyable_v<T>;

// The T stored at `bytes` (sizeof(T) bytes, any alignment).
template <StoredAsBytes T>
[[nodiscard]] inline T LoadLittleEndian(const void* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The T stored at `offset` of `bytes`, which must hold it.
template <StoredAsBytes T>
[[nodiscard]] inline T LoadLittleEndian(std::string_view bytes, size_t offset) {
  return LoadLittleEndian<T>(bytes.data() + offset);
}

// Stores `value` at `bytes` (sizeof(T) bytes, any alignment).
template <StoredAsBytes T>
inline void StoreLittleEndian(void* bytes, T value) {
  std::memcpy(bytes, &value, sizeof value);
}

// Appends `value`'s sizeof(T) bytes to `out`.
template <StoredAsBytes T>
inline void AppendLittleEndian(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace scrsetup
