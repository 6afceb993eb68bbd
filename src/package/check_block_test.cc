/*
 * Exercises the check block from both sides: the exact bytes EncodeCheckBlock writes,
 * DecodeCheckBlock's split between kAbsent, kDamaged and kPresent, and each optional field's round
 * trip and its absence. It also covers the writer's refusals and the file-reading helpers, run
 * against packages and PE stubs built by the fakes. Many cases start from a good encoding and
 * alter it inside Resealed, so the block's own CRC still matches and the field checks behind it
 * are reached. A change in length must also rewrite the low byte of BlockSize at offset 10, which
 * works because every sample block here is under 256 bytes.
 */
#include "package/check_block.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake/fake_machine.h"
#include "fake/pe_image.h"
#include "fake/package_builder.h"
#include "package/crc32.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;
using testing::PackageBuilder;

// Aggregate order is covered_length, payload_crc, tail_crc, facts; 1000 is 0x3E8, written E8 03 00
// 00. The 24-byte header, 9 + 18 + 17 bytes of facts, the 12-byte store field and the 4-byte CRC
// make 84 bytes, with the store field last.
CheckBlock SampleBlock() {
  CheckBlock block{1000, 0x11223344u, 0xAABBCCDDu, {"1.2.0", "Example Makers", "https://e.org"}};
  block.store_size = 0x1800;
  block.store_crc = 0x55667788u;
  return block;
}

TEST(CheckBlock, EncodesTheFixedFieldsAndOnlyTheFactsGiven) {
  CheckBlock block = SampleBlock();
  block.facts.publisher.clear();
  block.store_size = 0;
  const std::string bytes = EncodeCheckBlock(block, nullptr).value();
  // Expected layout: the tag, format 1, BlockSize as a low byte and a zero, and the three header
  // numbers little-endian. Then come id 1 with length 5 and id 3 with length 13; the empty
  // publisher and zero store_size write nothing, giving 24 + 9 + 17 = 50 bytes before the CRC.
  const std::string expected_start =
      std::string("SCRcheck\x01\x00", 10) + static_cast<char>(bytes.size()) + '\0' +
      std::string("\xE8\x03\x00\x00\x44\x33\x22\x11\xDD\xCC\xBB\xAA", 12) +
      std::string("\x01\x00\x05\x00", 4) + "1.2.0" + std::string("\x03\x00\x0D\x00", 4) +
      "https://e.org";
  ASSERT_EQ(bytes.size(), expected_start.size() + 4);
  EXPECT_EQ(bytes.substr(0, expected_start.size()), expected_start);
  const uint32_t crc = Crc32(0, bytes.data(), bytes.size() - 4);
  // Compares the CRC with the uint32's bytes in memory, which equal the little-endian field on a
  // little-endian host.
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(reinterpret_cast<const char*>(&crc), 4));
}

TEST(CheckBlock, ReadsBackWhatWasWrittenFollowedByAnything) {
  const std::string bytes = EncodeCheckBlock(SampleBlock(), nullptr).value();
  // Bytes after BlockSize, none or padding-like, must not change what is read.
  for (const std::string& after : {std::string(), std::string(3, '\0') + "padding-and-certificate"}) {
    CheckBlockRead read = DecodeCheckBlock(bytes + after);
    ASSERT_EQ(read.state, CheckBlockState::kPresent);
    EXPECT_EQ(read.block.covered_length, 1000u);
    EXPECT_EQ(read.block.payload_crc, 0x11223344u);
    EXPECT_EQ(read.block.tail_crc, 0xAABBCCDDu);
    EXPECT_EQ(read.block.facts.display_version, "1.2.0");
    EXPECT_EQ(read.block.facts.publisher, "Example Makers");
    EXPECT_EQ(read.block.facts.help_link, "https://e.org");
    EXPECT_EQ(read.block.store_size, 0x1800u);
    EXPECT_EQ(read.block.store_crc, 0x55667788u);
    EXPECT_EQ(read.block_size, static_cast<int64_t>(bytes.size()));
  }
}

// Rewrites the block's own CRC after `change`, as a later writer would.
std::string Resealed(std::string bytes, const std::function<void(std::string&)>& change) {
  // The change runs first so the new CRC covers its result; a change that alters the length must
  // fix BlockSize itself.
  change(bytes);
  const uint32_t crc = Crc32(0, bytes.data(), bytes.size() - 4);
  bytes.replace(bytes.size() - 4, 4, reinterpret_cast<const char*>(&crc), 4);
  return bytes;
}

TEST(CheckBlock, TellsAbsentFromDamaged) {
  const std::string good = EncodeCheckBlock(SampleBlock(), nullptr).value();
  // A field of a later kind, inserted before the block's CRC.
  const std::string with_unknown_field = Resealed(good, [](std::string& b) {
    // Inserts id 9, length 2, "zz" just before the CRC, then sets BlockSize's low byte to the new
    // length.
    b.insert(b.size() - 4, std::string("\x09\x00\x02\x00zz", 6));
    b[10] = static_cast<char>(b.size());
  });
  // The unknown id is stepped over by its length, and the facts before it still read.
  EXPECT_EQ(DecodeCheckBlock(with_unknown_field).state, CheckBlockState::kPresent);
  EXPECT_EQ(DecodeCheckBlock(with_unknown_field).block.facts.help_link, "https://e.org");

  // No bytes, 64 bytes of 0x30 and format 2 all fail the tag or format test, so they read as
  // kAbsent. The rest match the tag. Byte 30 (inside "1.2.0") and byte 0x10 (in PayloadCrc) change
  // after sealing, so the CRC fails. Other cases: one byte fewer than BlockSize, 12 bytes against
  // the 28-byte minimum, and BlockSize 8. The store field, last before the CRC, gets length 7, and
  // byte 0x1A, the first field's Length, becomes 255.
  struct Case {
    const char* name;
    std::string bytes;
    CheckBlockState state;
  } cases[] = {
      {"nothing after the signature", "", CheckBlockState::kAbsent},
      {"other bytes (a certificate)", std::string(64, '\x30'), CheckBlockState::kAbsent},
      {"a later format", Resealed(good, [](std::string& b) { b[8] = 2; }), CheckBlockState::kAbsent},
      {"a flipped byte in a fact", Resealed(good, [](std::string&) {}).replace(30, 1, "X"),
       CheckBlockState::kDamaged},
      {"a flipped byte in a CRC", std::string(good).replace(0x10, 1, "\x45"), CheckBlockState::kDamaged},
      {"cut short", good.substr(0, good.size() - 1), CheckBlockState::kDamaged},
      {"only the tag", good.substr(0, 12), CheckBlockState::kDamaged},
      {"size below the fixed part", Resealed(good, [](std::string& b) { b[10] = 8; }),
       CheckBlockState::kDamaged},
      {"signature store field of another length",
       Resealed(good, [](std::string& b) { b[b.size() - 4 - 8 - 2] = 7; }), CheckBlockState::kDamaged},
      {"field running past the end",
       Resealed(good, [](std::string& b) { b[0x18 + 2] = static_cast<char>(0xFF); }),
       CheckBlockState::kDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeCheckBlock(c.bytes).state, c.state);
  }
}

// The scope travels as text, written for a user-scope package only; a block
// without the field is a machine-scope package's, and a text this reader
// does not know is a damaged block.
TEST(CheckBlock, ScopeField) {
  // Both scopes round-trip: kMachine through the field's absence, kUser through the field.
  for (InstallScope scope : {InstallScope::kMachine, InstallScope::kUser}) {
    CheckBlock block = SampleBlock();
    block.scope = scope;
    EXPECT_EQ(DecodeCheckBlock(EncodeCheckBlock(block, nullptr).value()).block.scope, scope);
  }
  CheckBlock user = SampleBlock();
  user.scope = InstallScope::kUser;
  const std::string good = EncodeCheckBlock(user, nullptr).value();
  // `at` points at the text "user", past its 4-byte head of id 4 and length 4.
  const size_t at = good.find(std::string("\x04\x00\x04\x00user", 8)) + 4;
  // The user block is the sample block plus exactly that 8-byte field.
  ASSERT_EQ(EncodeCheckBlock(SampleBlock(), nullptr)->size() + 8, good.size());
  // The block with its scope field (the last one) cut out, or its text changed.
  const std::string without = Resealed(good, [at](std::string& b) {
    // Removes head and text together, leaving a block with no scope field.
    b.erase(at - 4, 8);
    b[10] = static_cast<char>(b.size());
  });
  struct Case {
    const char* name;
    std::string bytes;
    CheckBlockState state;
    InstallScope scope;
  } cases[] = {
      {"no scope field", without, CheckBlockState::kPresent, InstallScope::kMachine},
      {"machine", Resealed(good, [at](std::string& b) {
         // Overwrites Length and text (2 + 4 bytes) with length 7 and "machine", so an explicit
         // machine text reads too.
         b.replace(at - 2, 6, std::string("\x07\x00machine", 9));
         b[10] = static_cast<char>(b.size());
       }),
       CheckBlockState::kPresent, InstallScope::kMachine},
      {"upper case", Resealed(good, [at](std::string& b) { b.replace(at, 4, "USER"); }),
       CheckBlockState::kDamaged, InstallScope::kMachine},
      {"unknown text", Resealed(good, [at](std::string& b) { b.replace(at, 4, "both"); }),
       CheckBlockState::kDamaged, InstallScope::kMachine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckBlockRead read = DecodeCheckBlock(c.bytes);
    EXPECT_EQ(read.state, c.state);
    // Damaged cases still show kMachine, because the decoder returns before assigning an unknown
    // text.
    EXPECT_EQ(read.block.scope, c.scope);
  }
}

// The screensaver's folder travels as text, written for "system" only: a
// block without it (every earlier package's) installs into the
// installation folder, and a text this reader does not know is damage.
TEST(CheckBlock, ScreensaverFolderField) {
  CheckBlock system = SampleBlock();
  system.screensaver_folder = ScreensaverFolder::kSystem;
  const std::string good = EncodeCheckBlock(system, nullptr).value();
  const std::string plain = EncodeCheckBlock(SampleBlock(), nullptr).value();
  // The system folder field adds 10 bytes: its head plus "system".
  ASSERT_EQ(plain.size() + 10, good.size());
  const size_t at = good.find(std::string("\x08\x00\x06\x00system", 10)) + 4;
  // When the field is missing, `at` holds npos plus 4, which this rules out.
  ASSERT_NE(at, std::string::npos + 4);
  struct Case {
    const char* name;
    std::string bytes;
    CheckBlockState state;
    ScreensaverFolder folder;
  } cases[] = {
      {"system", good, CheckBlockState::kPresent, ScreensaverFolder::kSystem},
      {"no field", plain, CheckBlockState::kPresent, ScreensaverFolder::kInstallation},
      {"installation", Resealed(good, [at](std::string& b) {
         // Replaces Length and "system" (2 + 6 bytes) with length 12 and "installation", so
         // BlockSize is rewritten too.
         b.replace(at - 2, 8, std::string("\x0c\x00installation", 14));
         b[10] = static_cast<char>(b.size());
       }),
       CheckBlockState::kPresent, ScreensaverFolder::kInstallation},
      {"upper case", Resealed(good, [at](std::string& b) { b.replace(at, 6, "SYSTEM"); }),
       CheckBlockState::kDamaged, ScreensaverFolder::kInstallation},
      {"unknown text", Resealed(good, [at](std::string& b) { b.replace(at, 6, "window"); }),
       CheckBlockState::kDamaged, ScreensaverFolder::kInstallation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckBlockRead read = DecodeCheckBlock(c.bytes);
    EXPECT_EQ(read.state, c.state);
    // Damaged cases leave the default kInstallation, since the decoder returns before assigning.
    EXPECT_EQ(read.block.screensaver_folder, c.folder);
  }
}

// Field 6 is written for a compressed payload only, so a stored payload's
// block stays the one earlier writers made; a method or length this reader
// does not know is a package it cannot install.
TEST(CheckBlock, PayloadField) {
  CheckBlock stored = SampleBlock();
  stored.payload.installed_size = 5;  // ignored: a stored payload has no field
  const std::string plain = EncodeCheckBlock(stored, nullptr).value();
  // The stored block equals the sample's byte for byte, so installed_size never reached the
  // output.
  EXPECT_EQ(plain, EncodeCheckBlock(SampleBlock(), nullptr).value());
  EXPECT_EQ(DecodeCheckBlock(plain).block.payload.method, PayloadMethod::kStored);

  CheckBlock lzma = SampleBlock();
  lzma.payload = {PayloadMethod::kLzma, 0x123456789Au, 0xCAFEF00Du};
  const std::string good = EncodeCheckBlock(lzma, nullptr).value();
  // Expected field: id 6, length 13, method 1, 0x123456789A as eight little-endian bytes, then
  // 0xCAFEF00D.
  const std::string field(
      "\x06\x00\x0D\x00\x01\x9A\x78\x56\x34\x12\x00\x00\x00\x0D\xF0\xFE\xCA", 17);
  const size_t at = good.find(field);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(good.size(), plain.size() + field.size());
  const CheckBlockRead read = DecodeCheckBlock(good);
  ASSERT_EQ(read.state, CheckBlockState::kPresent);
  EXPECT_EQ(read.block.payload.method, PayloadMethod::kLzma);
  EXPECT_EQ(read.block.payload.installed_size, 0x123456789Au);
  EXPECT_EQ(read.block.payload.installed_crc, 0xCAFEF00Du);
  // The store field that follows the payload field still decodes.
  EXPECT_EQ(read.block.store_size, 0x1800u);

  const std::string unknown_method =
      Resealed(good, [at](std::string& b) { b[at + 4] = 3; });
  const std::string short_field = Resealed(good, [at](std::string& b) {
    // Claims 12 bytes and drops the field's last byte to match, so the walk stays aligned and only
    // the length check rejects it.
    b[at + 2] = 12;
    b.erase(at + 16, 1);
    b[10] = static_cast<char>(b.size());
  });
  EXPECT_EQ(DecodeCheckBlock(unknown_method).state, CheckBlockState::kDamaged);
  EXPECT_EQ(DecodeCheckBlock(short_field).state, CheckBlockState::kDamaged);
}

TEST(CheckBlock, RefusesTextsThatHoldAnEndSignature) {
  // Either end signature inside a fact is refused, and the problem names the fact.
  for (std::string_view signature : {SetupSignature(), UninstallerSignature()}) {
    CheckBlock block = SampleBlock();
    block.facts.publisher = "Makers " + std::string(signature);
    std::string problem;
    EXPECT_FALSE(EncodeCheckBlock(block, &problem));
    EXPECT_EQ(problem, "the publisher holds an end signature");
  }
  CheckBlock huge = SampleBlock();
  // A 4096-byte text alone exceeds the room once the header and CRC are counted.
  huge.facts.help_link = std::string(kMaxCheckBlockSize, 'h');
  EXPECT_FALSE(EncodeCheckBlock(huge, nullptr));
}

TEST(CheckBlock, ReadFromAPackageFitsItsRecordAndTail) {
  PackageBuilder package;
  package.readme = "readme";
  package.language = "Setup";
  FakeMachine machine;
  // The file holds the package with a check block carrying version "2.0" and no publisher or help
  // link.
  machine.files.AddFile("C:\\p.exe", package.CheckedBytes({"2.0", "", ""}));
  std::unique_ptr<File> file = machine.files.OpenForReading("C:\\p.exe", ShareMode::kRead);
  const int64_t package_end = static_cast<int64_t>(package.Bytes().size());
  const SetupRecord record = package.FinalRecord();
  CheckBlockRead read = ReadCheckBlock(*file, package_end, record);
  ASSERT_EQ(read.state, CheckBlockState::kPresent);
  EXPECT_EQ(read.block.facts.display_version, "2.0");
  // TailCrc recomputed from the file must equal the value the block stores.
  EXPECT_EQ(TailCrc(*file, package_end, record), read.block.tail_crc);
  // A block that covers another length than the record's does not belong to it.
  SetupRecord other = record;
  // One more payload byte changes the expected CoveredLength, so the same block no longer fits the
  // record.
  other.PayloadSize += 1;
  EXPECT_EQ(ReadCheckBlock(*file, package_end, other).state, CheckBlockState::kDamaged);
  other = record;
  // A negative ExtrasSize gives a range the file cannot supply, so there is no CRC.
  other.ExtrasSize = -2000;
  EXPECT_EQ(TailCrc(*file, package_end, other), std::nullopt);
}

// The CRC of a file range equals the CRC of the same bytes in memory, also
// across the reading buffer's edges; a range that leaves the file has none.
TEST(CheckBlock, RangeCrcCoversExactlyTheRange) {
  testing::PackageBuilder builder;
  builder.payload = std::string(200000, 'p');
  // Multiplying by 7 makes the bytes vary, so a misplaced or repeated buffer part would change the
  // CRC; 200000 bytes span three full 65536-byte buffers and one partial buffer.
  for (size_t i = 0; i < builder.payload.size(); ++i) builder.payload[i] = static_cast<char>(i * 7);
  builder.readme = "readme";
  builder.language = "Setup\r\n";
  const std::string bytes = builder.Bytes();
  testing::FakeFileSystem files;
  files.AddFile("C:\\p.exe", bytes);
  auto file = files.OpenForReading("C:\\p.exe", ShareMode::kReadWrite);
  ASSERT_TRUE(file);

  const int64_t stub = static_cast<int64_t>(builder.stub.size());
  const int64_t payload = static_cast<int64_t>(builder.payload.size());
  EXPECT_EQ(RangeCrc(*file, stub, payload), Crc32(0, builder.payload.data(), builder.payload.size()));
  // An empty range returns the starting crc, which defaults to 0.
  EXPECT_EQ(RangeCrc(*file, 0, 0), 0u);
  // Starting one byte in, the range ends one byte past the file.
  EXPECT_FALSE(RangeCrc(*file, 1, static_cast<int64_t>(bytes.size())));
  EXPECT_FALSE(RangeCrc(*file, 0, -1));

  const SetupRecord record = builder.FinalRecord();
  const int64_t end = static_cast<int64_t>(bytes.size());
  // Without a check block the package ends at the file's end, and the tail starts right after stub
  // and payload.
  const std::string tail = bytes.substr(static_cast<size_t>(stub + payload), record.ExtrasSize + 936);
  EXPECT_EQ(TailCrc(*file, end, record), Crc32(0, tail.data(), tail.size()));
}

// The stub's CRC ignores exactly the two header fields signing changes, in
// PE32 and PE32+ stubs, and reads back from the block as written.
TEST(CheckBlock, StubCrcIgnoresOnlyTheFieldsSigningChanges) {
  // 0x10b and 0x20b are the PE32 and PE32+ optional header magic values; the certificate entry's
  // offset differs between them.
  for (const uint16_t magic : {uint16_t{0x10b}, uint16_t{0x20b}}) {
    SCOPED_TRACE(magic);
    const std::string stub = testing::PeImage(magic, 9000);
    std::string signed_stub = stub;
    // The signed copy sets the checksum and both 32-bit halves of the certificate entry, as
    // signing would.
    testing::PutLe32(signed_stub, testing::PeChecksumOffset(), 0x1234);
    testing::PutLe32(signed_stub, testing::PeCertificateEntryOffset(magic), 0x5000);
    testing::PutLe32(signed_stub, testing::PeCertificateEntryOffset(magic) + 4, 0x700);
    std::string changed = stub;
    // Flips one bit at 8500, beyond those header fields, which must change the CRC.
    changed[8500] ^= 1;
    testing::FakeFileSystem files;
    // The bytes after the first 9000 differ per file and are never read.
    files.AddFile("C:\\a.exe", stub + "payload");
    files.AddFile("C:\\b.exe", signed_stub + "other");
    files.AddFile("C:\\c.exe", changed);
    const auto crc = [&](const char* path, int64_t length) {
      return StubCrc(*files.OpenForReading(path, ShareMode::kRead), length);
    };
    const std::optional<uint32_t> expected = crc("C:\\a.exe", 9000);
    ASSERT_TRUE(expected);
    EXPECT_EQ(crc("C:\\b.exe", 9000), expected);
    EXPECT_NE(crc("C:\\c.exe", 9000), expected);
    // c.exe is exactly 9000 bytes, so 9001 leaves the file.
    EXPECT_EQ(crc("C:\\c.exe", 9001), std::nullopt);
    EXPECT_EQ(crc("C:\\c.exe", -1), std::nullopt);
  }
  CheckBlock block = SampleBlock();
  block.stub_crc = 0xCAFEF00Du;
  const CheckBlockRead read = DecodeCheckBlock(EncodeCheckBlock(block, nullptr).value());
  ASSERT_EQ(read.state, CheckBlockState::kPresent);
  EXPECT_EQ(read.block.stub_crc, 0xCAFEF00Du);
  // A block encoded without stub_crc decodes with it absent.
  EXPECT_EQ(DecodeCheckBlock(EncodeCheckBlock(SampleBlock(), nullptr).value()).block.stub_crc,
            std::nullopt);
}

}  // namespace
}  // namespace scrsetup
