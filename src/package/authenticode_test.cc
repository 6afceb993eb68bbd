/*
 * Tests the Authenticode reader against signed certificate tables made for a fake PE image. It
 * checks that each table's signer, digest and key kind are read, and that a file signed with
 * either table is covered however it is split into pieces. It also checks that changed or appended
 * bytes are caught, that files without a table or a PE header are recognised, and that cut or
 * damaged tables end in a reason or a signer. The DER reader's element walk is checked too.
 */
#include "package/authenticode.h"

#include <gtest/gtest.h>

#include "fake/pe_image.h"
#include "fake/signed_tables.h"
#include "package/der_reader.h"

namespace scrsetup {
namespace {

using testing::kEccSignedTable;
using testing::kRsaSignedTable;
using testing::PeCertificateEntryOffset;
using testing::PeChecksumOffset;
using testing::PeImage;
using testing::PutLe32;

// The PeImage the tables were made for, signed with `table` as osslsigncode
// signed it (its checksum aside, which the digest does not cover).
std::string SignedImage(const std::string& table) {
  std::string file = PeImage();
  // The checksum gets a fixed value; the digest skips it, so the signed file digest still matches.
  PutLe32(file, PeChecksumOffset(), 0x5a5a);
  // The entry points just past the image, which is where the table is appended.
  PutLe32(file, PeCertificateEntryOffset(), static_cast<uint32_t>(file.size()));
  PutLe32(file, PeCertificateEntryOffset() + 4, static_cast<uint32_t>(table.size()));
  return file + table;
}

ExecutableSignature ReadInPieces(const std::string& bytes, size_t piece) {
  ExecutableSignatureReader reader;
  // Fixed-size pieces with a shorter last one put the header, range and table boundaries inside
  // pieces.
  for (size_t at = 0; at < bytes.size(); at += piece) {
    reader.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  return reader.Finish();
}

TEST(Authenticode, ReadsTheSignerOfEachKindOfKey) {
  const struct {
    const std::string& table;
    const char* subject;
    SignatureKey key;
    const char* key_name;
  } cases[] = {{kRsaSignedTable, "O=Aurora Works, CN=Aurora Makers", SignatureKey::kRsa, "RSA"},
               {kEccSignedTable, "CN=Aurora ECC", SignatureKey::kEcc, "ECC"}};
  for (const auto& c : cases) {
    std::string problem;
    const std::optional<AuthenticodeSigner> signer = ReadCertificateTable(c.table, &problem);
    ASSERT_TRUE(signer) << c.subject << ": " << problem;
    EXPECT_EQ(signer->subject, c.subject);
    EXPECT_EQ(signer->digest, "SHA-256");
    EXPECT_EQ(signer->key, c.key);
    EXPECT_EQ(signer->key_name, c.key_name);
    EXPECT_EQ(signer->file_digest_algorithm, "SHA-256");
    EXPECT_EQ(signer->file_digest.size(), 32u);
  }
}

TEST(Authenticode, ASignatureCoversTheBytesAsSignedInAnyPieces) {
  for (const std::string* table : {&kRsaSignedTable, &kEccSignedTable}) {
    const std::string file = SignedImage(*table);
    // One byte, seven bytes, 4096 bytes and the whole file cross every range boundary at different
    // points; the coverage must be the same for each.
    for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}, file.size()}) {
      const ExecutableSignature signature = ReadInPieces(file, piece);
      EXPECT_TRUE(signature.executable);
      EXPECT_TRUE(signature.carries_table);
      ASSERT_TRUE(signature.signer) << signature.problem;
      EXPECT_EQ(signature.coverage, SignatureCoverage::kCovers) << piece << ": " << signature.problem;
      EXPECT_EQ(signature.problem, "");
    }
  }
}

TEST(Authenticode, ABytesChangedOrAddedAfterSigningIsNotCovered) {
  const std::string good = SignedImage(kRsaSignedTable);
  std::string changed_body = good;
  changed_body[900] ^= 1;
  std::string changed_checksum = good;  // the digest leaves the checksum out
  changed_checksum[PeChecksumOffset()] ^= 1;
  const struct {
    const char* name;
    std::string bytes;
    SignatureCoverage coverage;
  } cases[] = {{"a byte of the program", changed_body, SignatureCoverage::kDoesNotCover},
               {"the checksum", changed_checksum, SignatureCoverage::kCovers},
               {"bytes after the table", good + std::string(8, '\0'),
                SignatureCoverage::kDoesNotCover}};
  for (const auto& c : cases) {
    const ExecutableSignature signature = ReadInPieces(c.bytes, 1000);
    ASSERT_TRUE(signature.signer) << c.name;
    EXPECT_EQ(signature.coverage, c.coverage) << c.name;
    // A problem text is expected exactly when the file is not covered.
    EXPECT_EQ(signature.problem.empty(), c.coverage == SignatureCoverage::kCovers) << c.name;
  }
}

TEST(Authenticode, UnsignedAndOtherFilesCarryNoTable) {
  std::string image = PeImage(0x10b, 5000);
  // With the certificate entry zeroed, the image is still an executable but carries no table, so
  // no signer is read.
  PutLe32(image, PeCertificateEntryOffset(), 0);
  PutLe32(image, PeCertificateEntryOffset() + 4, 0);
  const ExecutableSignature unsigned_file = ReadInPieces(image, 333);
  EXPECT_TRUE(unsigned_file.executable);
  EXPECT_FALSE(unsigned_file.carries_table);
  EXPECT_FALSE(unsigned_file.signer);
  const ExecutableSignature text = ReadInPieces("not a program", 4);
  EXPECT_FALSE(text.executable);
  EXPECT_FALSE(text.carries_table);
}

TEST(Authenticode, ADamagedTableIsAProblemNeverARead) {
  // Every cut of a table, and every byte of it changed, ends with a reason
  // or a signer; none reads outside the table (ASan).
  for (size_t length = 0; length < kRsaSignedTable.size(); ++length) {
    // Every prefix, from empty to one byte short, must either fail with a reason or read a signer.
    std::string cut = kRsaSignedTable.substr(0, length);
    std::string problem;
    if (!ReadCertificateTable(cut, &problem)) {
      EXPECT_NE(problem, "") << length;
    }
  }
  for (size_t at = 0; at < kEccSignedTable.size(); ++at) {
    std::string changed = kEccSignedTable;
    // Flipping the high bit of each byte in turn damages tags, lengths and contents alike.
    changed[at] = static_cast<char>(changed[at] ^ 0x80);
    std::string problem;
    if (!ReadCertificateTable(changed, &problem)) {
      EXPECT_NE(problem, "") << at;
    }
  }
  const std::string file = SignedImage(kRsaSignedTable);
  // Dropping the last byte makes the file end inside the table, which Finish reports instead of
  // reading the partial table.
  const ExecutableSignature cut_file = ReadInPieces(file.substr(0, file.size() - 1), 64);
  EXPECT_TRUE(cut_file.carries_table);
  EXPECT_FALSE(cut_file.signer);
  EXPECT_NE(cut_file.problem, "");
}

TEST(DerReader, WalksElementsAndRefusesWhatIsNotDer) {
  const std::string oid("\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02", 11);
  // The reader views its bytes: they must outlive it.
  const std::string bytes = oid + std::string("\x30\x81\x01\x05", 4);
  DerReader reader(bytes);
  std::optional<DerElement> first = reader.Expect(kDerObjectIdentifier);
  ASSERT_TRUE(first);
  EXPECT_EQ(DottedObjectIdentifier(first->content), "1.2.840.113549.1.7.2");
  std::optional<DerElement> second = reader.Expect(kDerSequence);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->content, "\x05");
  EXPECT_TRUE(reader.AtEnd());
  // Each of these malformed encodings must be refused by Next.
  for (const std::string& bad : {std::string("\x30\x80\x00\x00", 4), std::string("\x30\x05\x00", 3),
                                std::string("\x30\x85\x00\x00\x00\x00\x01\x00", 8)}) {
    EXPECT_FALSE(DerReader(bad).Next());
  }
  EXPECT_EQ(DottedObjectIdentifier(std::string("\x2a\x86", 2)), "");
}

}  // namespace
}  // namespace scrsetup
