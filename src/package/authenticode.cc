/*
 * Reads an Authenticode signature from a Windows executable. ReadCertificateTable checks the
 * WIN_CERTIFICATE header and passes the PKCS#7 bytes to ReadSignedData, which walks the DER to
 * take the file digest, the first signer's algorithms and, when present, that signer's certificate
 * subject and key. ExecutableSignatureReader takes the file as a stream. Feed buffers bytes until
 * the header span is complete, ReadHeader finds the checksum and certificate entry, and Take sends
 * each later byte to the SHA-256 digest, skips it, keeps it as the table or counts it as trailing.
 * Finish checks the table's bounds, reads it and compares the digests.
 */
#include "package/authenticode.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "package/der_reader.h"
#include "package/little_endian.h"
#include "package/package_reader.h"

namespace scrsetup {
namespace {

// The largest certificate table taken into memory.
constexpr uint64_t kMaxTableSize = uint64_t{16} << 20;

// These are compared with the dotted text that DottedObjectIdentifier produces, not with encoded
// bytes.
constexpr std::string_view kSignedDataOid = "1.2.840.113549.1.7.2";
constexpr std::string_view kIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";
constexpr std::string_view kSha256Name = "SHA-256";

struct NamedOid {
  std::string_view oid, name;
};

// kSha256Name is shared so that Finish can tell, by comparing names, that the file digest is
// SHA-256, the one algorithm it computes.
constexpr NamedOid kDigests[] = {
    {"1.3.14.3.2.26", "SHA-1"},
    {"2.16.840.1.101.3.4.2.1", kSha256Name},
    {"2.16.840.1.101.3.4.2.2", "SHA-384"},
    {"2.16.840.1.101.3.4.2.3", "SHA-512"},
    {"1.2.840.113549.2.5", "MD5"},
};

// The short names of the attributes a subject usually holds.
constexpr NamedOid kAttributes[] = {
    {"2.5.4.3", "CN"}, {"2.5.4.6", "C"},  {"2.5.4.7", "L"},  {"2.5.4.8", "ST"},
    {"2.5.4.10", "O"}, {"2.5.4.11", "OU"}, {"1.2.840.113549.1.9.1", "E"},
};

// Linear search; an identifier that is not listed comes back in its dotted form, so callers always
// get something to show.
std::string NameOf(std::string_view oid, const auto& table) {
  for (const NamedOid& entry : table) {
    if (entry.oid == oid) return std::string(entry.name);
  }
  return std::string(oid);
}

// The object identifier inside an AlgorithmIdentifier element.
std::string AlgorithmOid(const std::optional<DerElement>& algorithm) {
  // An absent algorithm, or one whose first element is not an object identifier, gives an empty
  // string, which callers treat as failure.
  if (!algorithm) return {};
  std::optional<DerElement> oid = Inside(*algorithm).Expect(kDerObjectIdentifier);
  return oid ? DottedObjectIdentifier(oid->content) : std::string();
}

// A directory string as UTF-8: BMPString (UTF-16 big-endian) converted, the
// others taken as they are; control characters shown as '?'.
std::string AttributeText(const DerElement& value) {
  std::string text;
  // Each byte pair is one big-endian unit encoded as one to three UTF-8 bytes; e.g. unit 0x00E9 is
  // below 0x800 and gives 0xC3 0xA9. The i + 1 bound drops an odd last byte.
  if (value.tag == 0x1e) {
    for (size_t i = 0; i + 1 < value.content.size(); i += 2) {
      const unsigned unit = (static_cast<uint8_t>(value.content[i]) << 8) |
                            static_cast<uint8_t>(value.content[i + 1]);
      if (unit < 0x80) {
        text += static_cast<char>(unit);
      } else if (unit < 0x800) {
        text += static_cast<char>(0xc0 | (unit >> 6));
        text += static_cast<char>(0x80 | (unit & 0x3f));
      } else {
        text += static_cast<char>(0xe0 | (unit >> 12));
        text += static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (unit & 0x3f));
      }
    }
  } else {
    text = std::string(value.content);
  }
  // The replacement runs after conversion and catches bytes below 0x20 and DEL; bytes of 0x80 and
  // above are left, so multi-byte UTF-8 survives.
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

// A Name (a sequence of sets of attribute type and value) as "CN=..., O=...".
std::string NameText(const DerElement& name) {
  std::string text;
  DerReader names = Inside(name);
  // Sets and the attributes inside them are walked in the order the certificate holds them. An
  // attribute without a type or value is skipped, not treated as an error.
  while (std::optional<DerElement> set = names.NextIf(kDerSet)) {
    DerReader attributes = Inside(*set);
    while (std::optional<DerElement> attribute = attributes.NextIf(kDerSequence)) {
      DerReader parts = Inside(*attribute);
      std::optional<DerElement> type = parts.Expect(kDerObjectIdentifier);
      std::optional<DerElement> value = parts.Next();
      if (!type || !value) continue;
      // The separator goes only between attributes, e.g. CN then O gives "CN=a, O=b"; an unknown
      // type shows its dotted identifier.
      text += (text.empty() ? "" : ", ") + NameOf(DottedObjectIdentifier(type->content), kAttributes) +
              "=" + AttributeText(*value);
    }
  }
  return text;
}

SignatureKey KeyOfOid(std::string_view oid) {
  // rsaEncryption and the RSA signature algorithms; id-ecPublicKey and the
  // ECDSA signature algorithms.
  if (oid.starts_with("1.2.840.113549.1.1.")) return SignatureKey::kRsa;
  if (oid == "1.2.840.10045.2.1" || oid.starts_with("1.2.840.10045.4.")) return SignatureKey::kEcc;
  return SignatureKey::kOther;
}

void SetKey(std::string_view oid, AuthenticodeSigner& signer) {
  signer.key = KeyOfOid(oid);
  // For an algorithm that is neither RSA nor ECC, the name falls back to the dotted identifier.
  signer.key_name = signer.key == SignatureKey::kRsa   ? "RSA"
                    : signer.key == SignatureKey::kEcc ? "ECC"
                                                       : std::string(oid);
}

// Who signed: the signer information's issuer and serial number, which name
// its certificate.
struct SignerIdentity {
  // Views into the PKCS#7 bytes, tag and length included. An empty issuer means no identity was
  // read, and ReadSignedData then skips the certificate lookup.
  std::string_view issuer, serial;  // whole elements
};

// Finds the signer's certificate among `certificates` ([0] of the signed
// data) and takes its subject and key.
void TakeCertificate(const DerElement& certificates, const SignerIdentity& identity,
                     AuthenticodeSigner& signer) {
  DerReader list = Inside(certificates);
  while (std::optional<DerElement> certificate = list.Next()) {
    std::optional<DerElement> tbs = Inside(*certificate).Expect(kDerSequence);
    if (!tbs) continue;
    DerReader fields = Inside(*tbs);
    // The optional [0] version must be stepped over first, or the serial would not be the next
    // element.
    fields.NextIf(DerContextTag(0));  // version
    std::optional<DerElement> serial = fields.Expect(kDerInteger);
    fields.Expect(kDerSequence);  // signature algorithm
    std::optional<DerElement> issuer = fields.Expect(kDerSequence);
    fields.Expect(kDerSequence);  // validity
    std::optional<DerElement> subject = fields.Expect(kDerSequence);
    std::optional<DerElement> key_info = fields.Expect(kDerSequence);
    // Whole elements are compared, so serial and issuer must match the signer's byte for byte. A
    // certificate that does not match is passed over, and the loop returns at the first one that
    // does.
    if (!key_info || serial->whole != identity.serial || issuer->whole != identity.issuer) continue;
    signer.subject = NameText(*subject);
    // The first sequence of the subject public key info is its algorithm. An empty result keeps
    // the key that TakeSignerInfo already took from the signature algorithm.
    const std::string key_oid = AlgorithmOid(Inside(*key_info).Expect(kDerSequence));
    if (!key_oid.empty()) SetKey(key_oid, signer);
    return;
  }
}

// The file digest inside the signed data's content: SpcIndirectDataContent
// { data, DigestInfo { algorithm, digest } }.
bool TakeFileDigest(const DerElement& content_info, AuthenticodeSigner& signer) {
  DerReader content = Inside(content_info);
  std::optional<DerElement> type = content.Expect(kDerObjectIdentifier);
  std::optional<DerElement> wrapped = content.Expect(DerContextTag(0));
  // Only Authenticode's indirect data content type is accepted; any other type holds no executable
  // digest.
  if (!wrapped || DottedObjectIdentifier(type->content) != kIndirectDataOid) return false;
  std::optional<DerElement> indirect = Inside(*wrapped).Expect(kDerSequence);
  if (!indirect) return false;
  DerReader parts = Inside(*indirect);
  // The data element is stepped over; only the DigestInfo after it is read.
  parts.Expect(kDerSequence);
  std::optional<DerElement> digest_info = parts.Expect(kDerSequence);
  if (!digest_info) return false;
  DerReader digest_parts = Inside(*digest_info);
  const std::string oid = AlgorithmOid(digest_parts.Expect(kDerSequence));
  std::optional<DerElement> digest = digest_parts.Expect(kDerOctetString);
  if (oid.empty() || !digest) return false;
  signer.file_digest_algorithm = NameOf(oid, kDigests);
  // Holds the raw digest bytes, 32 for SHA-256, which Finish compares directly with the digest it
  // computed.
  signer.file_digest = std::string(digest->content);
  return true;
}

// The first signer information: who signed, the digest algorithm and, as a
// fallback for the key, the signature algorithm.
bool TakeSignerInfo(const DerElement& signer_infos, SignerIdentity& identity,
                    AuthenticodeSigner& signer) {
  // Only the first SignerInfo in the set is read; any later signatures are ignored.
  std::optional<DerElement> info = Inside(signer_infos).Expect(kDerSequence);
  if (!info) return false;
  DerReader fields = Inside(*info);
  fields.Expect(kDerInteger);
  // The identifier is either an issuer-and-serial sequence, which fills identity, or another
  // element that is stepped over so the later fields line up. If neither is there, the signer
  // information is unreadable.
  if (std::optional<DerElement> by_name = fields.NextIf(kDerSequence)) {
    DerReader name = Inside(*by_name);
    std::optional<DerElement> issuer = name.Expect(kDerSequence);
    std::optional<DerElement> serial = name.Expect(kDerInteger);
    if (issuer && serial) identity = {issuer->whole, serial->whole};
  } else if (!fields.Next()) {  // a subject key identifier names no certificate here
    return false;
  }
  const std::string digest = AlgorithmOid(fields.Expect(kDerSequence));
  fields.NextIf(DerContextTag(0));  // authenticated attributes
  // This algorithm follows the optional attributes and sets the key now; TakeCertificate may
  // replace the key with the certificate's own key algorithm.
  const std::string signature = AlgorithmOid(fields.Expect(kDerSequence));
  if (digest.empty() || signature.empty()) return false;
  signer.digest = NameOf(digest, kDigests);
  SetKey(signature, signer);
  return true;
}

std::optional<AuthenticodeSigner> ReadSignedData(std::string_view pkcs7, std::string* problem) {
  // Writes the reason only when the caller asked for one, so each check can fail in a single
  // return.
  auto fail = [&](std::string text) -> std::optional<AuthenticodeSigner> {
    if (problem) *problem = std::move(text);
    return std::nullopt;
  };
  std::optional<DerElement> content_info = DerReader(pkcs7).Expect(kDerSequence);
  if (!content_info) return fail("its certificate is not DER-encoded PKCS#7");
  DerReader outer = Inside(*content_info);
  std::optional<DerElement> type = outer.Expect(kDerObjectIdentifier);
  std::optional<DerElement> wrapped = outer.Expect(DerContextTag(0));
  if (!wrapped || DottedObjectIdentifier(type->content) != kSignedDataOid) {
    return fail("its certificate is not PKCS#7 signed data");
  }
  std::optional<DerElement> signed_data = Inside(*wrapped).Expect(kDerSequence);
  if (!signed_data) return fail("its PKCS#7 signed data cannot be read");
  DerReader fields = Inside(*signed_data);
  // Version and the digest algorithm set are only stepped over, but each Expect is still needed to
  // reach the content.
  fields.Expect(kDerInteger);
  fields.Expect(kDerSet);  // digest algorithms
  std::optional<DerElement> content = fields.Expect(kDerSequence);
  std::optional<DerElement> certificates = fields.NextIf(DerContextTag(0));
  fields.NextIf(DerContextTag(1));  // revocation lists
  std::optional<DerElement> signer_infos = fields.Expect(kDerSet);
  AuthenticodeSigner signer;
  if (!content || !TakeFileDigest(*content, signer)) {
    return fail("its signed data holds no Authenticode file digest");
  }
  SignerIdentity identity;
  if (!signer_infos || !TakeSignerInfo(*signer_infos, identity, signer)) {
    return fail("its signed data holds no signer information that can be read");
  }
  // The certificate is optional: with no certificates, or with a signer named by key identifier,
  // the signer is still returned, with an empty subject.
  if (certificates && !identity.issuer.empty()) TakeCertificate(*certificates, identity, signer);
  return signer;
}

}  // namespace

std::optional<AuthenticodeSigner> ReadCertificateTable(std::string_view table,
                                                       std::string* problem) {
  // WIN_CERTIFICATE: its length (header included), revision 2.0, type
  // PKCS_SIGNED_DATA, then the certificate.
  if (table.size() < 8 || LoadLittleEndian<uint32_t>(table, 0) < 8 ||
      LoadLittleEndian<uint32_t>(table, 0) > table.size() ||
      LoadLittleEndian<uint16_t>(table, 4) != 0x0200 ||
      LoadLittleEndian<uint16_t>(table, 6) != 0x0002) {
    if (problem) *problem = "the certificate table holds no Authenticode certificate";
    return std::nullopt;
  }
  // Only the first entry is read, bounded by its length with the header included; e.g. a length of
  // 1000 gives the 992 bytes from offset 8.
  return ReadSignedData(table.substr(8, LoadLittleEndian<uint32_t>(table, 0) - 8), problem);
}

// Bytes go to head_ until kPeHeaderSpan bytes are held. The rest of a piece that crosses that
// boundary continues through Take, so no bytes are lost.
void ExecutableSignatureReader::Feed(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  if (!header_read_) {
    const size_t part = std::min(size, kPeHeaderSpan - head_.size());
    head_.append(bytes, part);
    bytes += part;
    size -= part;
    if (head_.size() < kPeHeaderSpan) return;
    ReadHeader();
  }
  Take(bytes, size);
}

void ExecutableSignatureReader::ReadHeader() {
  // Set first, so neither Feed nor Finish reads the header twice, even when the bytes are not an
  // executable.
  header_read_ = true;
  const std::optional<SignatureFields> fields =
      FindSignatureFields(reinterpret_cast<const unsigned char*>(head_.data()), head_.size());
  result_.executable = fields.has_value();
  if (fields) {
    fields_ = *fields;
    // The certificate entry holds the table's file offset and then its size, each as four
    // little-endian bytes.
    table_offset_ = LoadLittleEndian<uint32_t>(head_, fields_.certificate);
    table_size_ = LoadLittleEndian<uint32_t>(head_, fields_.certificate + 4);
    result_.carries_table = table_size_ != 0;
  }
  // head_ is emptied and its bytes are replayed through Take, because position_ counts from the
  // start of the file and the header bytes belong to the digest.
  const std::string head = std::move(head_);
  head_.clear();
  Take(head.data(), head.size());
}

void ExecutableSignatureReader::Take(const char* data, size_t size) {
  // With no table, nothing is digested or kept, and WantsMore tells the caller to stop feeding.
  if (!result_.carries_table) return;
  const uint64_t table_end = table_offset_ + table_size_;
  // The ranges of the file in order: what the digest covers, what it
  // skips, the table, what follows it.
  enum class Use { kDigest, kSkip, kTable, kTrailing };
  // The range ends are ascending file offsets. find_if picks the first one past position_, so a
  // piece that spans several ranges is cut at each end. E.g. with the checksum at offset c, the
  // bytes before c are digested and the next kPeChecksumSize are skipped.
  const struct {
    uint64_t end;
    Use use;
  } ranges[] = {{fields_.checksum, Use::kDigest},
                {fields_.checksum + kPeChecksumSize, Use::kSkip},
                {fields_.certificate, Use::kDigest},
                {fields_.certificate + kCertificateEntrySize, Use::kSkip},
                {table_offset_, Use::kDigest},
                {table_end, Use::kTable},
                {std::numeric_limits<uint64_t>::max(), Use::kTrailing}};
  while (size > 0) {
    const auto* range = std::find_if(std::begin(ranges), std::end(ranges),
                                     [&](const auto& r) { return position_ < r.end; });
    // part never passes the current range's end, and the last range ends at the largest uint64_t,
    // so every position falls in some range.
    const size_t part = static_cast<size_t>(std::min<uint64_t>(size, range->end - position_));
    switch (range->use) {
      case Use::kDigest: digest_.Update(data, part); break;
      case Use::kSkip: break;
      case Use::kTable:
        // A table over the limit is not kept, but its bytes still advance position_, so Finish can
        // report the size rather than a cut file.
        if (table_size_ <= kMaxTableSize) table_.append(data, part);
        break;
      // Bytes after the table are only counted, because the signature does not cover them.
      case Use::kTrailing: trailing_ += part; break;
    }
    position_ += part;
    data += part;
    size -= part;
  }
}

ExecutableSignature ExecutableSignatureReader::Finish() {
  // Handles a file shorter than the header span, reading the header from whatever was fed.
  if (!header_read_) ReadHeader();
  if (!result_.carries_table) return result_;
  auto problem = [&](std::string text) {
    result_.problem = std::move(text);
    return result_;
  };
  // A table that starts before the end of its own entry would overlap bytes the digest covers.
  if (table_offset_ < fields_.certificate + kCertificateEntrySize) {
    return problem("its certificate table entry points into its header");
  }
  if (table_size_ > kMaxTableSize) return problem("its certificate table is larger than 16 MiB");
  // position_ counts every byte taken, so a file cut inside the table stops short of the table's
  // end.
  if (position_ < table_offset_ + table_size_) {
    return problem("the file ends before the end of the certificate table its header names");
  }
  // On failure, ReadCertificateTable writes its reason into result_.problem.
  result_.signer = ReadCertificateTable(table_, &result_.problem);
  if (!result_.signer) return result_;
  // Trailing bytes alone mean the signature does not cover the file, so the digest is not
  // compared.
  if (trailing_ > 0) {
    result_.coverage = SignatureCoverage::kDoesNotCover;
    return problem(std::to_string(trailing_) +
                   " bytes follow the certificate table, which the signature does not cover");
  }
  // Only SHA-256 is computed, so another algorithm leaves coverage at kNotChecked with no problem.
  if (result_.signer->file_digest_algorithm != kSha256Name) return result_;
  const Sha256::Digest digest = digest_.Finish();
  if (result_.signer->file_digest ==
      std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size())) {
    result_.coverage = SignatureCoverage::kCovers;
    return result_;
  }
  result_.coverage = SignatureCoverage::kDoesNotCover;
  return problem("its bytes are not the ones signed: it was changed after signing");
}

std::optional<ExecutableSignature> ReadExecutableSignature(File& file, int64_t begin,
                                                           int64_t length) {
  ExecutableSignatureReader reader;
  std::vector<char> chunk(1 << 16);
  // The loop stops early once WantsMore turns false, which happens when the header shows no table.
  // A failed read gives nullopt, not a partial result.
  for (int64_t done = 0; done < length && reader.WantsMore();) {
    const int64_t part = std::min<int64_t>(length - done, static_cast<int64_t>(chunk.size()));
    if (!ReadExactly(file, begin + done, chunk.data(), part)) return std::nullopt;
    reader.Feed(chunk.data(), static_cast<size_t>(part));
    done += part;
  }
  return reader.Finish();
}

}  // namespace scrsetup
