// Reading an Authenticode signature: the certificate table a signing tool
// appends to a Windows executable (PKCS#7 signed data in a WIN_CERTIFICATE)
// and whether it covers the executable's bytes as they are.
//
// Only what the authoring tool reports is read: the signer's subject, the
// digest algorithm, the kind of key, and the file digest the signature
// vouches for. The signature itself is not checked against the key and no
// certificate chain is built; `osslsigncode verify` or Windows does that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "package/pe_header.h"
#include "package/sha256.h"
#include "platform/file_system.h"

namespace scrsetup {

enum class SignatureKey { kRsa, kEcc, kOther };

// What the first signature of a certificate table says of itself.
struct AuthenticodeSigner {
  // The signing certificate's subject in its own order ("O=Aurora Works,
  // CN=Aurora Makers"); empty when the table does not carry the certificate.
  std::string subject;
  // The signature's digest algorithm: "SHA-256", "SHA-1", ... or, for one
  // without a name here, its object identifier in dotted form.
  std::string digest;
  SignatureKey key = SignatureKey::kOther;
  // "RSA", "ECC", or the key algorithm's object identifier.
  std::string key_name;
  // The digest of the executable the signature vouches for, and its
  // algorithm named as `digest` is.
  std::string file_digest_algorithm;
  std::string file_digest;
};

// The first signature of the certificate table `table` (WIN_CERTIFICATE
// entries, revision 2.0, PKCS#7 signed data holding Authenticode's indirect
// data); nullopt, with the reason in `problem`, when it holds none that can
// be read.
[[nodiscard]] std::optional<AuthenticodeSigner> ReadCertificateTable(std::string_view table,
                                                                    std::string* problem);

// Whether a signature's file digest matches the executable's bytes.
enum class SignatureCoverage {
  kCovers,
  kDoesNotCover,  // changed after signing, or bytes follow the table
  kNotChecked,    // a digest algorithm other than SHA-256, or no signature read
};

struct ExecutableSignature {
  bool executable = false;  // a PE header with a certificate directory
  bool carries_table = false;  // its certificate table entry is set
  std::optional<AuthenticodeSigner> signer;
  SignatureCoverage coverage = SignatureCoverage::kNotChecked;
  // Why the table cannot be read or does not cover the bytes; empty otherwise.
  std::string problem;
};

// The executable's signature, read from its bytes fed in file order in
// pieces of any size; its Authenticode digest (every byte before the table
// but the checksum and the certificate table entry) taken as they pass, so
// no more than the header and the table is kept.
class ExecutableSignatureReader {
 public:
  void Feed(const void* data, size_t size);
  [[nodiscard]] ExecutableSignature Finish();
  // False once the header shows no certificate table: the rest need not be fed.
  bool WantsMore() const { return !header_read_ || result_.carries_table; }

 private:
  void ReadHeader();
  void Take(const char* data, size_t size);

  std::string head_;  // the first kPeHeaderSpan bytes, until the header is read
  bool header_read_ = false;
  ExecutableSignature result_;
  SignatureFields fields_{};
  uint64_t table_offset_ = 0;
  uint64_t table_size_ = 0;
  uint64_t position_ = 0;  // of the bytes taken
  uint64_t trailing_ = 0;  // bytes after the table
  Sha256 digest_;
  std::string table_;
};

// The signature of the executable that occupies `length` bytes of `file`
// from `begin`; nullopt when they cannot be read.
[[nodiscard]] std::optional<ExecutableSignature> ReadExecutableSignature(File& file, int64_t begin,
                                                                        int64_t length);

}  // namespace scrsetup
