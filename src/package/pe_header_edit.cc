// The header fields a build sets after the link and its checks read back
// (pe_header.h): the checksum and the load-configuration directory. Apart
// from pe_header.cc, which the stub links: the x86_64 link keeps every
// function of a linked file that has unwind data.
#include <cstdint>
#include <optional>

#include "package/little_endian.h"
#include "package/pe_header.h"
#include "package/pe_image_layout.h"

namespace scrsetup {
namespace {

// The load-configuration directory: data directory 10, and where its
// DependentLoadFlags field stands in each format.
constexpr uint32_t kLoadConfigDirectory = 10;
constexpr size_t kPe32DependentLoadFlagsOffset = 0x36;
constexpr size_t kPe32PlusDependentLoadFlagsOffset = 0x4e;

// The header as an edit needs it: the layout and the optional header.
struct EditedHeader {
  ImageLayout layout;
  size_t checksum;  // file offset of the CheckSum field
  bool plus;        // PE32+ rather than PE32
};

std::optional<EditedHeader> ReadEditedHeader(const unsigned char* bytes, size_t size) {
  const std::optional<ImageLayout> layout = ReadLayout(bytes, size);
  if (!layout) return std::nullopt;
  const size_t optional = *PeSignatureOffset(bytes, size, 2) + 4 + kCoffHeaderSize;
  return EditedHeader{*layout, optional + kChecksumOffset, Read16(bytes + optional) == kPe32PlusMagic};
}

}  // namespace

std::optional<uint32_t> PeChecksum(const unsigned char* bytes, size_t size) {
  const std::optional<EditedHeader> header = ReadEditedHeader(bytes, size);
  if (!header) return std::nullopt;
  const size_t field = header->checksum;
  auto byte = [&](size_t at) -> uint32_t {
    return at >= size || (at >= field && at < field + kPeChecksumSize) ? 0 : bytes[at];
  };
  uint32_t sum = 0;
  for (size_t at = 0; at < size; at += 2) {
    sum += byte(at) | byte(at + 1) << 8;
    sum = (sum & 0xffff) + (sum >> 16);
  }
  return static_cast<uint32_t>(sum + size);
}

bool UpdatePeChecksum(unsigned char* bytes, size_t size) {
  const std::optional<EditedHeader> header = ReadEditedHeader(bytes, size);
  if (!header) return false;
  StoreLittleEndian(bytes + header->checksum, *PeChecksum(bytes, size));
  return true;
}

std::optional<LoadConfigDirectory> ReadLoadConfig(const unsigned char* bytes, size_t size) {
  const std::optional<EditedHeader> header = ReadEditedHeader(bytes, size);
  if (!header) return std::nullopt;
  LoadConfigDirectory found;
  found.rva = header->layout.Directory(kLoadConfigDirectory);
  if (found.rva == 0) return std::nullopt;
  const size_t at = header->layout.Offset(found.rva).value_or(size);  // size: none
  const size_t flags = header->plus ? kPe32PlusDependentLoadFlagsOffset : kPe32DependentLoadFlagsOffset;
  if (size - at < flags + 2) return std::nullopt;
  found.size_field = Read32(bytes + at);
  found.dependent_load_flags = Read16(bytes + at + flags);
  return found;
}

bool SetLoadConfigDirectory(unsigned char* bytes, size_t size, uint64_t address) {
  const std::optional<ImageLayout> layout = ReadLayout(bytes, size);
  if (!layout || layout->directory_count <= kLoadConfigDirectory || address < layout->image_base) {
    return false;
  }
  const uint64_t rva = address - layout->image_base;
  if (rva > UINT32_MAX) return false;
  const size_t at = layout->Offset(rva).value_or(size);  // size: none
  if (size - at < 4) return false;
  unsigned char* entry = bytes + layout->directories + kLoadConfigDirectory * 8;
  StoreLittleEndian(entry, static_cast<uint32_t>(rva));
  StoreLittleEndian(entry + 4, Read32(bytes + at));
  return true;
}

}  // namespace scrsetup
