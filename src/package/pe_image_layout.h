// The PE header's layout as pe_header.cc and pe_header_edit.cc read it: the
// offsets of the format, the "MZ" and "PE\0\0" signatures, and the data
// directories and sections an RVA is found through. Only those two files
// include it: its names have internal linkage, each file keeps its own copy.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "package/little_endian.h"

namespace scrsetup {
namespace {

// Offsets in the PE format.
constexpr size_t kNewHeaderPointer = 0x3c;   // in the MS-DOS header
constexpr size_t kCoffHeaderSize = 20;       // after the "PE\0\0" signature
constexpr size_t kChecksumOffset = 64;       // in the optional header
constexpr uint16_t kPe32Magic = 0x10b;
constexpr uint16_t kPe32PlusMagic = 0x20b;
constexpr size_t kPe32DirectoriesOffset = 96;
constexpr size_t kPe32PlusDirectoriesOffset = 112;
constexpr size_t kNumberOfDirectoriesFromEnd = 4;  // field right before the directories
constexpr uint32_t kCertificateDirectory = 4;

uint32_t Read32(const unsigned char* p) { return LoadLittleEndian<uint32_t>(p); }
uint16_t Read16(const unsigned char* p) { return LoadLittleEndian<uint16_t>(p); }

// The offset of the "PE\0\0" signature when `bytes` hold it, the COFF
// header and `after_coff` bytes more; nullopt otherwise.
std::optional<size_t> PeSignatureOffset(const unsigned char* bytes, size_t size, size_t after_coff) {
  if (size < kNewHeaderPointer + 4 || bytes[0] != 'M' || bytes[1] != 'Z') return std::nullopt;
  const size_t pe = Read32(bytes + kNewHeaderPointer);
  if (pe > size || size - pe < 4 + kCoffHeaderSize + after_coff ||
      std::memcmp(bytes + pe, "PE\0\0", 4) != 0) {
    return std::nullopt;
  }
  return pe;
}

// The fields an RVA is found through.
constexpr size_t kSectionCountOffset = 2;      // in the COFF header
constexpr size_t kOptionalSizeOffset = 16;     // in the COFF header
constexpr size_t kPe32ImageBaseOffset = 28;
constexpr size_t kPe32PlusImageBaseOffset = 24;
constexpr size_t kSectionHeaderSize = 40;
// A limit on what a damaged table may make us read.
constexpr size_t kMaxDllNameLength = 512;

// The parts of the headers an RVA is mapped to a file offset through.
struct ImageLayout {
  const unsigned char* bytes;
  size_t size;
  size_t sections;       // file offset of the section table
  size_t section_count;
  size_t directories;    // file offset of the data directories
  uint32_t directory_count;
  uint64_t image_base;

  // The file offset of `rva`, inside a section's raw data; nullopt outside.
  std::optional<size_t> Offset(uint64_t rva) const {
    for (size_t i = 0; i < section_count; ++i) {
      const unsigned char* header = bytes + sections + i * kSectionHeaderSize;
      const uint32_t address = Read32(header + 12);
      const uint32_t raw_size = Read32(header + 16);
      const uint32_t raw_offset = Read32(header + 20);
      if (rva < address || rva - address >= raw_size) continue;
      const uint64_t offset = uint64_t{raw_offset} + (rva - address);
      if (offset < size) return static_cast<size_t>(offset);
    }
    return std::nullopt;
  }

  // The RVA of data directory `index`; 0 when there is none.
  uint32_t Directory(uint32_t index) const {
    return index < directory_count ? Read32(bytes + directories + index * 8) : 0;
  }

  // The NUL-terminated name at `rva`; nullopt when it leaves the file.
  std::optional<std::string> Name(uint64_t rva) const {
    const std::optional<size_t> at = Offset(rva);
    if (!at) return std::nullopt;
    const size_t room = std::min(size - *at, kMaxDllNameLength);
    const void* end = std::memchr(bytes + *at, 0, room);
    if (!end) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes + *at),
                       static_cast<const unsigned char*>(end) - (bytes + *at));
  }
};

std::optional<ImageLayout> ReadLayout(const unsigned char* bytes, size_t size) {
  const std::optional<size_t> pe = PeSignatureOffset(bytes, size, 2);
  if (!pe) return std::nullopt;
  const size_t coff = *pe + 4;
  const size_t optional = coff + kCoffHeaderSize;
  const size_t optional_size = Read16(bytes + coff + kOptionalSizeOffset);
  ImageLayout layout{bytes, size, optional + optional_size,
                     Read16(bytes + coff + kSectionCountOffset), 0, 0, 0};
  const uint16_t magic = Read16(bytes + optional);
  size_t base_offset;
  if (magic == kPe32Magic) {
    layout.directories = optional + kPe32DirectoriesOffset;
    base_offset = kPe32ImageBaseOffset;
  } else if (magic == kPe32PlusMagic) {
    layout.directories = optional + kPe32PlusDirectoriesOffset;
    base_offset = kPe32PlusImageBaseOffset;
  } else {
    return std::nullopt;
  }
  if (layout.directories > layout.sections ||
      layout.sections + layout.section_count * kSectionHeaderSize > size) {
    return std::nullopt;
  }
  layout.directory_count = Read32(bytes + layout.directories - kNumberOfDirectoriesFromEnd);
  // Only the directories the optional header holds count.
  layout.directory_count = static_cast<uint32_t>(
      std::min<size_t>(layout.directory_count, (layout.sections - layout.directories) / 8));
  layout.image_base = magic == kPe32Magic ? Read32(bytes + optional + base_offset)
                                          : LoadLittleEndian<uint64_t>(bytes + optional + base_offset);
  return layout;
}

}  // namespace
}  // namespace scrsetup
