/*
 * Reports an Authenticode signature in the words inspect prints, from one of three sources: an
 * executable lying in the file as it is, the screensaver decoded from its stored coding, or a bare
 * certificate table. For the screensaver the bytes flow from the file into a 64 KiB chunk, through
 * PayloadDecoder into SignatureSink, and on to ExecutableSignatureReader, whose Finish gives the
 * result. Text and CoverageProblem both read the resulting ExecutableSignature, testing
 * executable, carries_table, signer and coverage in that order.
 */
#include "saverpack/inspect/signature_report.h"

#include <algorithm>
#include <vector>

#include "package/package_reader.h"
#include "package/payload_decoder.h"

namespace saverpack {
namespace {

using scrsetup::SignatureCoverage;

// Hands the installed bytes to the signature reader.
class SignatureSink : public scrsetup::InstalledBytesSink {
 public:
  explicit SignatureSink(scrsetup::ExecutableSignatureReader& reader) : reader_(reader) {}
  // Always accepts the bytes, so decoding never stops because of the sink; what the reader makes
  // of them shows only in what its Finish returns.
  bool Put(const char* bytes, size_t count) override {
    reader_.Feed(bytes, count);
    return true;
  }

 private:
  scrsetup::ExecutableSignatureReader& reader_;
};

}  // namespace

// Each test returns before the next one, so *read.signer is reached only when a signer is present.
std::string SignatureReport::Text() const {
  if (!read.executable) return "none: not a Windows program";
  if (!read.carries_table) return "unsigned";
  if (!read.signer) return "a certificate table that cannot be read: " + read.problem;
  const scrsetup::AuthenticodeSigner& signer = *read.signer;
  std::string text = "signed by " +
                     (signer.subject.empty() ? std::string("an unnamed signer") : signer.subject) +
                     " (" + signer.digest + ", " + signer.key_name + ")";
  switch (read.coverage) {
    case SignatureCoverage::kCovers: return text + ", covers its bytes";
    case SignatureCoverage::kDoesNotCover: return text + ", does not cover its bytes";
    case SignatureCoverage::kNotChecked: break;
  }
  return text;
}

std::optional<std::string> SignatureReport::CoverageProblem() const {
  if (read.coverage != SignatureCoverage::kDoesNotCover) return std::nullopt;
  return read.problem;
}

std::optional<SignatureReport> ReadSignatureReport(scrsetup::File& file, int64_t begin,
                                                   int64_t length) {
  std::optional<scrsetup::ExecutableSignature> read =
      scrsetup::ReadExecutableSignature(file, begin, length);
  if (!read) return std::nullopt;
  return SignatureReport{*read};
}

std::optional<SignatureReport> ReadScreensaverSignature(scrsetup::File& file, int64_t begin,
                                                        int64_t stored_length,
                                                        const scrsetup::PayloadCoding& coding) {
  scrsetup::ExecutableSignatureReader reader;
  SignatureSink sink(reader);
  scrsetup::PayloadDecoder decoder(coding);
  // One 65536-byte buffer is reused for every read; a stored_length of 150000 is read as 65536,
  // 65536 and 18928 bytes.
  std::vector<char> chunk(1 << 16);
  scrsetup::DecodeStatus status = scrsetup::DecodeStatus::kOk;
  // Stops at the first decoder status other than kOk and leaves the rest of the stored bytes
  // unread.
  for (int64_t done = 0; done < stored_length && status == scrsetup::DecodeStatus::kOk;) {
    const int64_t part = std::min<int64_t>(stored_length - done, static_cast<int64_t>(chunk.size()));
    if (!scrsetup::ReadExactly(file, begin + done, chunk.data(), part)) return std::nullopt;
    status = decoder.Feed(chunk.data(), static_cast<size_t>(part), sink);
    done += part;
  }
  // Finish runs only after every chunk was fed cleanly; it hands the decoder's last output to the
  // sink.
  if (status == scrsetup::DecodeStatus::kOk) status = decoder.Finish(sink);
  if (status != scrsetup::DecodeStatus::kOk) return std::nullopt;
  return SignatureReport{reader.Finish()};
}

SignatureReport TableSignatureReport(std::string_view table) {
  SignatureReport report;
  report.read.executable = true;
  report.read.carries_table = true;
  // executable and carries_table are set so Text gets past its first two tests; a failed read
  // leaves signer empty and puts the reason in problem.
  report.read.signer = scrsetup::ReadCertificateTable(table, &report.read.problem);
  return report;
}

}  // namespace saverpack
