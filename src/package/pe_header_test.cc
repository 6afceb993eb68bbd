/*
 * Tests the PE header readers and writers on executables built byte by byte. Header makes a
 * minimal MZ/PE header filled with 0xCC; Importing adds one section holding import and
 * delay-import tables; WithLoadConfig adds a load-configuration directory on top of that. The
 * tests run both PE32 (magic 0x10b) and PE32+ (0x20b) where the layouts differ, and each refusal
 * is checked to leave the bytes unchanged. PeChecksum is compared against ExpectedChecksum, which
 * computes the sum a different way.
 */
#include "package/pe_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "package/little_endian.h"

namespace scrsetup {
namespace {

// Stores `value` little-endian; the caller must leave four bytes at `offset`.
void Put32(std::vector<unsigned char>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A header of `size` bytes: MZ, the PE header at 0x80, an optional header
// with `magic`, a checksum and a certificate table entry.
std::vector<unsigned char> Header(uint16_t magic, size_t size = 1024, uint32_t directories = 16) {
  // Filling with 0xCC rather than zero makes an unset field stand out and lets whole-vector
  // comparisons catch any stray write.
  std::vector<unsigned char> bytes(size, 0xCC);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // The MZ header's pointer at 0x3c sends the reader to the PE signature at 0x80.
  Put32(bytes, 0x3c, 0x80);
  std::memcpy(bytes.data() + 0x80, "PE\0\0", 4);
  // The optional header starts after the 4-byte signature and the 20-byte COFF header, at 0x98.
  size_t optional = 0x80 + 4 + 20;
  bytes[optional] = magic & 0xff;
  bytes[optional + 1] = magic >> 8;
  // The data directories start 96 bytes into a PE32 optional header and 112 bytes into a PE32+
  // one, and the 4 bytes just before them hold their count.
  size_t dirs = optional + (magic == 0x20b ? 112 : 96);
  Put32(bytes, dirs - 4, directories);
  return bytes;
}

TEST(PeHeader, ClearsChecksumAndCertificateEntryOfBothFormats) {
  for (uint16_t magic : {0x10b, 0x20b}) {
    std::vector<unsigned char> bytes = Header(magic);
    std::vector<unsigned char> expected = bytes;
    size_t optional = 0x80 + 24;
    size_t certificate = optional + (magic == 0x20b ? 112 : 96) + 4 * 8;
    // In both formats the checksum lies 64 bytes into the optional header, and the certificate
    // entry is directory entry 4, 4 * 8 bytes in.
    for (size_t i = 0; i < 4; ++i) expected[optional + 64 + i] = 0;
    for (size_t i = 0; i < 8; ++i) expected[certificate + i] = 0;
    EXPECT_TRUE(ClearSignatureFields(bytes.data(), bytes.size())) << magic;
    EXPECT_EQ(bytes, expected) << magic;
  }
}

TEST(PeHeader, LeavesAnythingElseAlone) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"not an executable", std::vector<unsigned char>(512, 'x')},
      {"too short", {'M', 'Z', 0, 0}},
      {"header cut before the directories", Header(0x10b, 0x80 + 24 + 100)},
      {"unknown optional header", Header(0x107)},
      {"no certificate directory", Header(0x10b, 1024, 4)},
      {"PE pointer past the end", [] {
         std::vector<unsigned char> bytes = Header(0x10b);
         Put32(bytes, 0x3c, 0xFFFFFFF0u);
         return bytes;
       }()},
  };
  // Every case must be refused with every byte left as it was. The cut header is 252 bytes, while
  // a PE32 certificate entry would end at 288. The unknown magic has no directory offset. A count
  // of 4 lacks entry 4. A PE pointer near 2^32 must be rejected without wrapping.
  for (Case& c : cases) {
    std::vector<unsigned char> before = c.bytes;
    EXPECT_FALSE(ClearSignatureFields(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_EQ(c.bytes, before) << c.name;
  }
}

TEST(PeHeader, MachineOfTheCoffHeader) {
  std::vector<unsigned char> x64 = Header(0x20b);
  // The Machine field sits right after the signature, at 0x84. The bytes 0x64 and 0x86, read
  // little-endian, give 0x8664.
  x64[0x84] = 0x64;
  x64[0x85] = 0x86;
  EXPECT_EQ(PeMachine(x64.data(), x64.size()), kPeMachineAmd64);
  std::vector<unsigned char> x86 = Header(0x10b);
  x86[0x84] = 0x4c;
  x86[0x85] = 0x01;
  EXPECT_EQ(PeMachine(x86.data(), x86.size()), kPeMachineI386);
  // The COFF header must be complete; nothing else is needed.
  EXPECT_TRUE(PeMachine(x86.data(), 0x80 + 24));
  // 0x80 + 24 covers exactly the signature and the COFF header, so one byte fewer is refused.
  EXPECT_FALSE(PeMachine(x86.data(), 0x80 + 23));
  std::vector<unsigned char> text(512, 'x');
  EXPECT_FALSE(PeMachine(text.data(), text.size()));
}

// An executable of 0x600 bytes with one section (RVA 0x1000, file offset
// 0x200, 0x200 bytes) holding an import table at RVA 0x1000 naming
// KERNEL32.dll and libstdc++-6.dll, and a delay-import table at RVA 0x1080
// naming USER32.dll; `delay_attributes` 0 stores the delay name as an
// address (image base 0x400000).
std::vector<unsigned char> Importing(uint16_t magic, uint32_t delay_attributes = 1) {
  std::vector<unsigned char> bytes = Header(magic, 0x600, 16);
  const size_t optional = 0x80 + 24;
  const size_t optional_size = magic == 0x20b ? 240 : 224;
  // The COFF header starts at 0x84, with NumberOfSections at +2 and SizeOfOptionalHeader at +16
  // (224 for PE32, 240 for PE32+).
  bytes[0x84 + 2] = 1;  // one section
  bytes[0x84 + 3] = 0;
  bytes[0x84 + 16] = optional_size & 0xff;
  bytes[0x84 + 17] = 0;
  // ImageBase is 4 bytes at +28 in PE32 but 8 bytes at +24 in PE32+, so the high half at +28 is
  // cleared there.
  if (magic == 0x10b) {
    Put32(bytes, optional + 28, 0x400000);
  } else {
    Put32(bytes, optional + 24, 0x400000);
    Put32(bytes, optional + 28, 0);
  }
  const size_t directories = optional + (magic == 0x20b ? 112 : 96);
  // All 16 directory entries are cleared, because the 0xCC fill would otherwise make each look
  // present; then only entries 1 and 13 are set.
  for (size_t i = 0; i < 16 * 8; ++i) bytes[directories + i] = 0;
  Put32(bytes, directories + 1 * 8, 0x1000);
  Put32(bytes, directories + 13 * 8, 0x1080);
  // The section header follows the optional header. Its data spans file offsets 0x200 to 0x400 and
  // RVAs 0x1000 to 0x1200.
  const size_t section = optional + optional_size;
  for (size_t i = 0; i < 40; ++i) bytes[section + i] = 0;
  Put32(bytes, section + 8, 0x200);    // virtual size
  Put32(bytes, section + 12, 0x1000);  // virtual address
  Put32(bytes, section + 16, 0x200);   // raw size
  Put32(bytes, section + 20, 0x200);   // raw offset
  // Clearing the section's bytes gives each table a zero terminating descriptor: the third import
  // descriptor at RVA 0x1028 and the second delay descriptor at 0x10A0.
  for (size_t i = 0x200; i < 0x400; ++i) bytes[i] = 0;
  // Maps an RVA in the section to its file offset; for example, 0x1100 becomes 0x300.
  auto at = [](uint32_t rva) { return size_t{rva} - 0x1000 + 0x200; };
  // Import descriptors are 20 bytes apart with the name RVA at +12. The delay descriptor holds its
  // attributes at +0 and its name at +4.
  Put32(bytes, at(0x1000) + 12, 0x1100);
  Put32(bytes, at(0x1014) + 12, 0x1110);
  Put32(bytes, at(0x1080), delay_attributes);
  Put32(bytes, at(0x1080) + 4, delay_attributes ? 0x1120 : 0x401120);
  // Each copy length includes the terminating zero byte.
  std::memcpy(bytes.data() + at(0x1100), "KERNEL32.dll", 13);
  std::memcpy(bytes.data() + at(0x1110), "libstdc++-6.dll", 16);
  std::memcpy(bytes.data() + at(0x1120), "USER32.dll", 11);
  return bytes;
}

TEST(PeHeader, ImportAndDelayImportTablesOfBothFormats) {
  for (uint16_t magic : {0x10b, 0x20b}) {
    std::vector<unsigned char> bytes = Importing(magic);
    std::optional<PeImports> found = ReadPeImports(bytes.data(), bytes.size());
    ASSERT_TRUE(found) << magic;
    EXPECT_EQ(found->imports, (std::vector<std::string>{"KERNEL32.dll", "libstdc++-6.dll"}));
    EXPECT_EQ(found->delay_imports, std::vector<std::string>{"USER32.dll"});
    EXPECT_TRUE(found->complete);
  }
  // An old linker's delay descriptor holds the name's address.
  std::vector<unsigned char> old = Importing(0x10b, 0);
  // With attributes 0 the name is stored as 0x401120, and it must come back as RVA 0x1120 once the
  // image base is subtracted.
  EXPECT_EQ(ReadPeImports(old.data(), old.size())->delay_imports,
            std::vector<std::string>{"USER32.dll"});
}

TEST(PeHeader, DamagedImportTablesKeepWhatWasRead) {
  struct Case {
    const char* name;
    void (*damage)(std::vector<unsigned char>&);
    size_t imports;
  } cases[] = {
      {"name outside every section",
       [](std::vector<unsigned char>& b) { Put32(b, 0x214 + 12, 0x9000); }, 1},
      {"name without end",
       [](std::vector<unsigned char>& b) { std::memset(b.data() + 0x310, 'x', 0xf0); }, 1},
      {"table running off the file",
       [](std::vector<unsigned char>& b) { Put32(b, 0x80 + 24 + 96 + 8, 0x13F0); }, 0},
  };
  // 0x214 is the second import descriptor, so only KERNEL32.dll is read. 0x310 is the second name,
  // filled with 'x' to the end of the section so it never ends. The third case points the import
  // directory at RVA 0x13F0, outside the section, so nothing is read and a count of 0 skips the
  // size check.
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = Importing(0x10b);
    c.damage(bytes);
    std::optional<PeImports> found = ReadPeImports(bytes.data(), bytes.size());
    ASSERT_TRUE(found) << c.name;
    EXPECT_FALSE(found->complete) << c.name;
    if (c.imports) {
      EXPECT_EQ(found->imports.size(), c.imports) << c.name;
    }
  }
  std::vector<unsigned char> text(512, 'x');
  EXPECT_FALSE(ReadPeImports(text.data(), text.size()));
  std::vector<unsigned char> cut = Importing(0x10b);
  // Stops one byte short of the end of the only section header, so the layout itself is refused.
  EXPECT_FALSE(ReadPeImports(cut.data(), 0x80 + 24 + 224 + 39));
}

// The executable of Importing with a load-configuration directory at RVA
// 0x1180 (file offset 0x380) whose Size field and DependentLoadFlags are
// those a linker writes for the format; data directory 10 left empty.
std::vector<unsigned char> WithLoadConfig(uint16_t magic) {
  std::vector<unsigned char> bytes = Importing(magic);
  // 0x380 is the file offset of RVA 0x1180. The flag bytes 0x00 and 0x08 read little-endian as
  // 0x800.
  Put32(bytes, 0x380, magic == 0x20b ? 112 : 72);
  const size_t flags = 0x380 + (magic == 0x20b ? 0x4e : 0x36);
  bytes[flags] = 0x00;
  bytes[flags + 1] = 0x08;
  return bytes;
}

TEST(PeHeader, EntersTheLoadConfigurationDirectoryOfBothFormats) {
  for (uint16_t magic : {0x10b, 0x20b}) {
    std::vector<unsigned char> bytes = WithLoadConfig(magic);
    // Importing left directory entry 10 at zero, so nothing is found until it is set.
    EXPECT_FALSE(ReadLoadConfig(bytes.data(), bytes.size())) << "entry still empty";
    // 0x401180 minus the image base 0x400000 gives RVA 0x1180, and entry 10 lies 10 * 8 bytes into
    // the directories.
    ASSERT_TRUE(SetLoadConfigDirectory(bytes.data(), bytes.size(), 0x401180)) << magic;
    const size_t entry = 0x80 + 24 + (magic == 0x20b ? 112 : 96) + 10 * 8;
    EXPECT_EQ(LoadLittleEndian<uint32_t>(bytes.data() + entry), 0x1180u);
    std::optional<LoadConfigDirectory> found = ReadLoadConfig(bytes.data(), bytes.size());
    ASSERT_TRUE(found) << magic;
    EXPECT_EQ(found->rva, 0x1180u);
    EXPECT_EQ(found->size_field, magic == 0x20b ? 112u : 72u);
    EXPECT_EQ(found->dependent_load_flags, 0x800);
  }
}

TEST(PeHeader, RefusesALoadConfigurationAddressOutsideTheFile) {
  struct Case {
    const char* name;
    uint64_t address;
    uint32_t directories;
  } cases[] = {
      {"below the image base", 0x1180, 16},
      {"in no section", 0x409000, 16},
      {"past the section's bytes", 0x401400, 16},
      {"too few data directories", 0x401180, 10},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = WithLoadConfig(0x10b);
    // The directory count is rewritten for each case; 16 keeps the first three cases valid, so
    // only their address is at fault. RVA 0x9000 lies in no section, RVA 0x1400 is past the
    // section's 0x200 bytes, and a count of 10 has no entry 10.
    Put32(bytes, 0x80 + 24 + 96 - 4, c.directories);
    std::vector<unsigned char> before = bytes;
    EXPECT_FALSE(SetLoadConfigDirectory(bytes.data(), bytes.size(), c.address)) << c.name;
    EXPECT_EQ(bytes, before) << c.name;
  }
  std::vector<unsigned char> text(512, 'x');
  EXPECT_FALSE(SetLoadConfigDirectory(text.data(), text.size(), 0x401180));
}

// The checksum as a sum of 16-bit words in ones' complement arithmetic:
// the end-around carries make it the sum modulo 0xffff.
uint32_t ExpectedChecksum(std::vector<unsigned char> bytes, size_t field) {
  // `bytes` is a copy, so the field can be zeroed without touching the caller's vector. A missing
  // partner for an odd last byte counts as 0.
  for (size_t i = 0; i < 4; ++i) bytes[field + i] = 0;
  uint64_t total = 0;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    total += bytes[i] + (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
  }
  // Takes the remainder once at the end instead of folding at each step, so PeChecksum is checked
  // by a separate route.
  return static_cast<uint32_t>(total % 0xffff + bytes.size());
}

TEST(PeHeader, ChecksumFoldsCarriesLeavesItsFieldOutAndCountsTheLength) {
  const size_t field = 0x80 + 24 + 64;
  for (size_t size : {size_t{0x600}, size_t{0x5ff}}) {  // an odd last byte counts as a word
    std::vector<unsigned char> bytes = WithLoadConfig(0x10b);
    bytes.resize(size);
    // Bytes from 0x400 on, past the section's data, get varied values so the word sums exceed 16
    // bits and force carries.
    for (size_t i = 0x400; i < size; ++i) bytes[i] = static_cast<unsigned char>(0xf7 - i);
    const uint32_t expected = ExpectedChecksum(bytes, field);
    EXPECT_EQ(PeChecksum(bytes.data(), bytes.size()), expected) << size;
    // A stale value in the field must not change the result, since the field is counted as zero.
    Put32(bytes, field, 0xdeadbeef);
    EXPECT_EQ(PeChecksum(bytes.data(), bytes.size()), expected) << "the field's old value";
    ASSERT_TRUE(UpdatePeChecksum(bytes.data(), bytes.size()));
    EXPECT_EQ(LoadLittleEndian<uint32_t>(bytes.data() + field), expected);
  }
  std::vector<unsigned char> text(512, 'x');
  // Text with no MZ header gives no checksum and leaves UpdatePeChecksum with nothing to write.
  EXPECT_FALSE(PeChecksum(text.data(), text.size()));
  EXPECT_FALSE(UpdatePeChecksum(text.data(), text.size()));
}

}  // namespace
}  // namespace scrsetup
