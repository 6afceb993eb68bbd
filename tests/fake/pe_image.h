// The smallest executable header the signature code works on: "MZ", the
// PE signature at 0x80, a PE32 or PE32+ optional header with 16 data
// directories, and filler bytes. Enough for the header fields an
// Authenticode signature changes; no program runs from it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "package/little_endian.h"
#include "package/stub_marker.h"

namespace scrsetup::testing {

inline constexpr size_t kPeOffset = 0x80;
inline constexpr size_t kOptionalHeaderOffset = kPeOffset + 24;

inline void PutLe32(std::string& bytes, size_t offset, uint32_t value) {
  StoreLittleEndian(bytes.data() + offset, value);
}

inline uint32_t GetLe32(const std::string& bytes, size_t offset) {
  return LoadLittleEndian<uint32_t>(bytes, offset);
}

// `size` bytes of an executable whose optional header has `magic` (0x10b
// PE32, 0x20b PE32+).
inline std::string PeImage(uint16_t magic = 0x10b, size_t size = 1024) {
  std::string bytes(size, 'x');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  PutLe32(bytes, 0x3c, kPeOffset);
  std::memcpy(bytes.data() + kPeOffset, "PE\0\0", 4);
  StoreLittleEndian(bytes.data() + kPeOffset + 4, static_cast<uint16_t>(magic == 0x20b ? 0x8664 : 0x14c));
  StoreLittleEndian(bytes.data() + kOptionalHeaderOffset, magic);
  const size_t directories = kOptionalHeaderOffset + (magic == 0x20b ? 112 : 96);
  PutLe32(bytes, directories - 4, 16);
  return bytes;
}

// An installer stub saverpack accepts: a PeImage of `size` bytes followed
// by `filler` and the stub's marker with its NUL.
// As a link leaves an unsigned program, its checksum and certificate table
// entry are zero.
inline std::string StubImage(const std::string& filler = {}, uint16_t magic = 0x10b,
                             size_t size = 1024);

// Offsets of the checksum and the certificate table entry in a PeImage.
inline size_t PeChecksumOffset() { return kOptionalHeaderOffset + 64; }
inline size_t PeCertificateEntryOffset(uint16_t magic = 0x10b) {
  return kOptionalHeaderOffset + (magic == 0x20b ? 112 : 96) + 4 * 8;
}

inline std::string StubImage(const std::string& filler, uint16_t magic, size_t size) {
  std::string bytes = PeImage(magic, size);
  PutLe32(bytes, PeChecksumOffset(), 0);
  PutLe32(bytes, PeCertificateEntryOffset(magic), 0);
  PutLe32(bytes, PeCertificateEntryOffset(magic) + 4, 0);
  return bytes + filler + std::string(kStubMarker, sizeof kStubMarker);
}

}  // namespace scrsetup::testing
