// The parts of a Windows executable's header that a copied stub must not
// keep: the certificate table entry and the checksum; and the header fields
// the stub's build sets after the link (the load-configuration directory,
// the checksum) and its check reads back.
//
// A signed SetupPackage carries its Authenticode signature after the end
// signature, and the stub's header points at it. An UninstallerPackage
// carries only the stub, so its header must not point past its own end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scrsetup {

// How many leading bytes of a stub hold every header field cleared below.
inline constexpr size_t kPeHeaderSpan = 4096;

// Where the header fields of an Authenticode signature stand: the 4-byte
// checksum and the 8-byte certificate table entry (data directory 4: the
// table's file offset and size). The signature's hash covers every other
// byte of the file before the table.
struct SignatureFields {
  size_t checksum;     // offset of the checksum in the file
  size_t certificate;  // offset of the certificate table entry
};
inline constexpr size_t kPeChecksumSize = 4;
inline constexpr size_t kCertificateEntrySize = 8;

// The signature fields of the PE header found in `bytes` (the first `size`
// bytes of an executable); nullopt when they hold no complete PE32 or PE32+
// header with a certificate directory.
[[nodiscard]] std::optional<SignatureFields> FindSignatureFields(const unsigned char* bytes,
                                                                size_t size);

// Writes the checksum and the certificate table entry (`table_offset`,
// `table_size`) into the header in `bytes`; false, leaving the bytes
// unchanged, when FindSignatureFields finds none.
bool SetSignatureFields(unsigned char* bytes, size_t size, uint32_t checksum,
                        uint32_t table_offset, uint32_t table_size);

// Zeroes the certificate table entry and the checksum, as an unsigned file
// has them. Returns true when a header was found.
inline bool ClearSignatureFields(unsigned char* bytes, size_t size) {
  return SetSignatureFields(bytes, size, 0, 0, 0);
}

// The COFF header's Machine field: the processor the executable runs on.
inline constexpr uint16_t kPeMachineI386 = 0x14c;
inline constexpr uint16_t kPeMachineAmd64 = 0x8664;

// The Machine field of the PE header found in `bytes` (the first `size`
// bytes of an executable); nullopt when they hold no "MZ" header pointing
// at a complete "PE\0\0" signature and COFF header.
[[nodiscard]] std::optional<uint16_t> PeMachine(const unsigned char* bytes, size_t size);

// The DLLs an executable names in its import table (loaded before it runs)
// and its delay-import table (loaded at a first call), each in table order
// and spelled as stored.
struct PeImports {
  std::vector<std::string> imports;
  std::vector<std::string> delay_imports;
  // False when a table, or a name in it, points outside the file or runs on
  // without end: the lists then hold the names read before that.
  bool complete = true;
};

// The import lists of the whole executable `bytes` (`size` bytes, as on
// disk: the tables are found through the section headers); nullopt when
// they hold no complete PE32 or PE32+ header and section table.
[[nodiscard]] std::optional<PeImports> ReadPeImports(const unsigned char* bytes, size_t size);

// The checksum the header's CheckSum field holds for `bytes` (the whole
// file, `size` bytes): the file's 16-bit little-endian words (an odd last
// byte padded with a zero) added with their carries folded back in, the
// field itself counted as zero, plus the file's length. nullopt when the
// bytes hold no PE32 or PE32+ header.
[[nodiscard]] std::optional<uint32_t> PeChecksum(const unsigned char* bytes, size_t size);

// Sets the header's CheckSum field to PeChecksum; false, leaving the bytes
// unchanged, when there is no header.
bool UpdatePeChecksum(unsigned char* bytes, size_t size);

// Data directory entry 10: the load-configuration directory, as the loader
// finds it.
struct LoadConfigDirectory {
  uint32_t rva = 0;         // the entry's address (relative to the image)
  uint32_t size_field = 0;  // the directory's own leading Size field
  // DependentLoadFlags: where the loader takes the DLLs a system DLL loads.
  uint16_t dependent_load_flags = 0;
};

// The load-configuration directory of the whole executable `bytes`; nullopt
// when there is no PE header, the entry is empty or the directory does not
// lie whole inside a section's bytes in the file.
[[nodiscard]] std::optional<LoadConfigDirectory> ReadLoadConfig(const unsigned char* bytes,
                                                                size_t size);

// Points data directory entry 10 at the load-configuration directory the
// linker placed at `address` (image base included, as a link map gives it):
// the entry's RVA, and as its size the directory's own Size field. Some
// linkers keep the directory but leave the entry empty. False, leaving the
// bytes unchanged, when there is no header with that entry or `address`
// lies in no section's bytes in the file.
bool SetLoadConfigDirectory(unsigned char* bytes, size_t size, uint64_t address);

}  // namespace scrsetup
