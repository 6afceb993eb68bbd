/*
 * Reads facts from a Windows executable's headers: the DLLs it imports, its Machine field, and
 * where its checksum and certificate table entry lie, which SetSignatureFields then overwrites.
 * ImageLayout, from ReadLayout, maps RVAs to file offsets and reads directories and names.
 * ReadDllNames walks one descriptor table and takes a caller-supplied way to find each
 * descriptor's name RVA, so one loop serves both the import and the delay-import formats.
 */
#include "package/pe_header.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "package/little_endian.h"
#include "package/pe_image_layout.h"

namespace scrsetup {
namespace {

// Offsets in the import and delay-import tables.
constexpr uint32_t kImportDirectory = 1;
constexpr uint32_t kDelayImportDirectory = 13;
constexpr size_t kImportDescriptorSize = 20;
constexpr size_t kImportNameOffset = 12;
constexpr size_t kDelayDescriptorSize = 32;
constexpr size_t kDelayNameOffset = 4;
constexpr uint32_t kDelayAttributeRva = 1;  // names as addresses relative to the image
// Bounds a table that has no terminating descriptor: after this many entries the read stops and
// counts as incomplete.
constexpr size_t kMaxImportedDlls = 4096;

// Reads the descriptors from `table_rva` on, each `entry_size` bytes, until
// one whose name is 0; `name_of` gives a descriptor's name RVA (0 ends).
template <typename NameOf>
bool ReadDllNames(const ImageLayout& layout, uint32_t table_rva, size_t entry_size,
                  NameOf name_of, std::vector<std::string>& names) {
  if (table_rva == 0) return true;
  for (size_t i = 0; i < kMaxImportedDlls; ++i) {
    // The sum is formed in 64 bits so a large RVA plus index cannot wrap. The whole descriptor
    // must lie inside the file.
    const std::optional<size_t> at = layout.Offset(uint64_t{table_rva} + i * entry_size);
    if (!at || layout.size - *at < entry_size) return false;
    const std::optional<uint64_t> name_rva = name_of(layout.bytes + *at);
    if (!name_rva) return false;
    // A zero name ends the table normally. Names already pushed stay in the list when a later
    // entry fails.
    if (*name_rva == 0) return true;
    std::optional<std::string> name = layout.Name(*name_rva);
    if (!name) return false;
    names.push_back(std::move(*name));
  }
  return false;
}

}  // namespace

std::optional<PeImports> ReadPeImports(const unsigned char* bytes, size_t size) {
  const std::optional<ImageLayout> layout = ReadLayout(bytes, size);
  if (!layout) return std::nullopt;
  PeImports found;
  auto import_name = [](const unsigned char* entry) -> std::optional<uint64_t> {
    return Read32(entry + kImportNameOffset);
  };
  // An old linker's delay descriptors hold addresses, not RVAs.
  const uint64_t image_base = layout->image_base;
  auto delay_name = [image_base](const unsigned char* entry) -> std::optional<uint64_t> {
    const uint32_t name = Read32(entry + kDelayNameOffset);
    // A zero name passes through so it ends the table. With the attribute bit set, the name is
    // already an RVA.
    if (name == 0 || (Read32(entry) & kDelayAttributeRva)) return name;
    // An address below the image base has no RVA, so the table counts as damaged. Example:
    // 0x401120 with base 0x400000 gives 0x1120.
    if (name < image_base) return std::nullopt;
    return name - image_base;
  };
  // Both tables are read even if the first fails; the result is then returned with complete false
  // rather than as nullopt.
  const bool imports_read = ReadDllNames(*layout, layout->Directory(kImportDirectory),
                                         kImportDescriptorSize, import_name, found.imports);
  const bool delay_read = ReadDllNames(*layout, layout->Directory(kDelayImportDirectory),
                                       kDelayDescriptorSize, delay_name, found.delay_imports);
  found.complete = imports_read && delay_read;
  return found;
}

std::optional<uint16_t> PeMachine(const unsigned char* bytes, size_t size) {
  const std::optional<size_t> pe = PeSignatureOffset(bytes, size, 0);
  if (!pe) return std::nullopt;
  // The Machine field is the first two bytes after the 4-byte PE signature.
  return Read16(bytes + *pe + 4);
}

std::optional<SignatureFields> FindSignatureFields(const unsigned char* bytes, size_t size) {
  const std::optional<size_t> found = PeSignatureOffset(bytes, size, 2);
  if (!found) return std::nullopt;
  // The optional header follows the signature and the COFF header. Its magic tells which format's
  // directory offset applies, and any other magic is refused.
  const size_t optional = *found + 4 + kCoffHeaderSize;
  const uint16_t magic = Read16(bytes + optional);
  size_t directories;
  if (magic == kPe32Magic) {
    directories = optional + kPe32DirectoriesOffset;
  } else if (magic == kPe32PlusMagic) {
    directories = optional + kPe32PlusDirectoriesOffset;
  } else {
    return std::nullopt;
  }
  // The certificate entry must lie inside `size`, and the directory count stored just before the
  // directories must include its index.
  const size_t certificate = directories + kCertificateDirectory * kCertificateEntrySize;
  if (certificate + kCertificateEntrySize > size ||
      Read32(bytes + directories - kNumberOfDirectoriesFromEnd) <= kCertificateDirectory) {
    return std::nullopt;
  }
  return SignatureFields{optional + kChecksumOffset, certificate};
}

bool SetSignatureFields(unsigned char* bytes, size_t size, uint32_t checksum,
                        uint32_t table_offset, uint32_t table_size) {
  const std::optional<SignatureFields> fields = FindSignatureFields(bytes, size);
  if (!fields) return false;
  // Nothing is written unless the fields were found, so a false return leaves the bytes as they
  // were.
  StoreLittleEndian(bytes + fields->checksum, checksum);
  StoreLittleEndian(bytes + fields->certificate, table_offset);
  StoreLittleEndian(bytes + fields->certificate + 4, table_size);
  return true;
}

}  // namespace scrsetup
