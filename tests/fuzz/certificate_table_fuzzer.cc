// A certificate table on arbitrary bytes: read on its own, and as the table
// of a small signed executable fed in pieces of two sizes. Whatever the
// bytes, nothing is read outside them, a table that cannot be read says
// why, and the pieces a file comes in change nothing.
#include <algorithm>

#include "fake/pe_image.h"
#include "fuzz/fuzz_support.h"
#include "package/authenticode.h"

namespace {

scrsetup::ExecutableSignature ReadInPieces(const std::string& file, size_t piece) {
  scrsetup::ExecutableSignatureReader reader;
  for (size_t at = 0; at < file.size(); at += piece) {
    reader.Feed(file.data() + at, std::min(piece, file.size() - at));
  }
  return reader.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scrsetup;
  const std::string table = fuzz::Bytes(data, size);
  std::string problem;
  const std::optional<AuthenticodeSigner> signer = ReadCertificateTable(table, &problem);
  FUZZ_CHECK(signer || !problem.empty());

  std::string file = testing::PeImage();
  testing::PutLe32(file, testing::PeCertificateEntryOffset(), static_cast<uint32_t>(file.size()));
  testing::PutLe32(file, testing::PeCertificateEntryOffset() + 4, static_cast<uint32_t>(size));
  file += table;
  const ExecutableSignature whole = ReadInPieces(file, file.size());
  const ExecutableSignature pieces = ReadInPieces(file, 7);
  FUZZ_CHECK(whole.carries_table == (size != 0));
  FUZZ_CHECK(whole.signer.has_value() == pieces.signer.has_value());
  FUZZ_CHECK(whole.coverage == pieces.coverage && whole.problem == pieces.problem);
  return 0;
}
