/*
 * Takes a signature from a file that signing produced from `unsigned_file`. It accepts the result
 * only when signing rewrote just the PE checksum and the certificate table entry, and appended
 * zero padding and one aligned table. The returned entry then carries the unsigned length, its
 * CRC-32, the signed checksum and a view of the table. Fail records a reason only when the caller
 * asked for one.
 */
#include "package/signed_file.h"

#include <algorithm>
#include <limits>

#include "package/crc32.h"
#include "package/little_endian.h"
#include "package/pe_header.h"

namespace scrsetup {
namespace {

void Fail(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
}

}  // namespace

std::optional<StoredSignature> TakeSignature(std::string_view unsigned_file,
                                             std::string_view signed_file, std::string* problem) {
  // The checksum and certificate entry are only looked for in the first kPeHeaderSpan bytes.
  const auto* header = reinterpret_cast<const unsigned char*>(unsigned_file.data());
  const std::optional<SignatureFields> fields = FindSignatureFields(
      header, std::min(unsigned_file.size(), kPeHeaderSpan));
  if (!fields) {
    Fail(problem, "the file to sign has no PE header with a certificate table entry");
    return std::nullopt;
  }
  // The padding is at most 7 bytes, so this bound keeps length plus padding within 32 bits.
  if (unsigned_file.size() > std::numeric_limits<uint32_t>::max() - kCertificateAlignment) {
    Fail(problem, "the file to sign is too large for a certificate table");
    return std::nullopt;
  }
  const auto length = static_cast<uint32_t>(unsigned_file.size());
  // For example, a length of 1001 gives a table offset of 1008.
  const uint32_t table_offset = length + CertificatePadding(length);
  // The check uses <= so that at least one table byte must follow the padding.
  if (signed_file.size() <= table_offset) {
    Fail(problem, "signing appended no certificate table");
    return std::nullopt;
  }
  // Every byte the signature's hash covers must be as it was.
  const struct {
    size_t begin, end;
  } kept[] = {{0, fields->checksum},
              {fields->checksum + kPeChecksumSize, fields->certificate},
              {fields->certificate + kCertificateEntrySize, length}};
  for (const auto& range : kept) {
    if (signed_file.substr(range.begin, range.end - range.begin) !=
        unsigned_file.substr(range.begin, range.end - range.begin)) {
      Fail(problem, "signing changed more than the checksum, the certificate table entry and "
                    "what follows the file");
      return std::nullopt;
    }
  }
  // The padding must be zeros, because the installer rebuilds the signed file from the unsigned
  // one with zero padding.
  if (signed_file.substr(length, table_offset - length).find_first_not_of('\0') !=
      std::string_view::npos) {
    Fail(problem, "signing wrote something other than zeros before the certificate table");
    return std::nullopt;
  }
  const uint64_t table_size = signed_file.size() - table_offset;
  // The entry must name this table as starting at table_offset and reaching the end of the file.
  // Anything after the table would not be kept by the store.
  if (LoadLittleEndian<uint32_t>(signed_file, fields->certificate) != table_offset ||
      LoadLittleEndian<uint32_t>(signed_file, fields->certificate + 4) != table_size ||
      table_size % kCertificateAlignment != 0 ||
      table_offset + table_size > std::numeric_limits<uint32_t>::max()) {
    Fail(problem, "the certificate table entry does not point at one aligned table at the end "
                  "of the signed file");
    return std::nullopt;
  }
  // The CRC is seeded with 0 over the unsigned bytes, which is what FindStoredSignature matches
  // against. The table views signed_file, so signed_file must outlive the result.
  return StoredSignature{length, Crc32(0, unsigned_file.data(), unsigned_file.size()),
                         LoadLittleEndian<uint32_t>(signed_file, fields->checksum), signed_file.substr(table_offset)};
}

}  // namespace scrsetup
