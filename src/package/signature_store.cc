/*
 * Reads and writes the signature store as a run of entries, each a 16-byte header and its table.
 * EntryAt is the one parser: IsSignatureStore walks every entry, DecodeSignatureStore walks again
 * once that passed, and FindStoredSignature walks only up to the first match.
 */
#include "package/signature_store.h"

#include <algorithm>
#include <limits>

#include "package/little_endian.h"

namespace scrsetup {
namespace {

constexpr size_t kHeaderSize = sizeof(StoredSignatureHeader);

// The entry at `offset` of a store no larger than the limit, with `offset`
// moved past it; nullopt when it does not fit.
std::optional<StoredSignature> EntryAt(std::string_view store, size_t& offset) {
  // Callers only pass an offset below the store's size, so this subtraction does not wrap.
  if (store.size() - offset < kHeaderSize) return std::nullopt;
  const auto header = LoadLittleEndian<StoredSignatureHeader>(store, offset);
  StoredSignature entry{header.SignedLength, header.SignedCrc, header.Checksum, {}};
  const uint32_t table_size = header.TableSize;
  offset += kHeaderSize;
  // The signed file's length, summed in 64 bits so the sum cannot wrap. For example, signed_length
  // 1001 gives padding 7, and a table of 2048 gives 3056.
  const uint64_t signed_end =
      uint64_t{entry.signed_length} + CertificatePadding(entry.signed_length) + table_size;
  // The header already fit, so store.size() - offset cannot wrap here.
  if (table_size == 0 || table_size % kCertificateAlignment != 0 ||
      table_size > store.size() - offset || signed_end > std::numeric_limits<uint32_t>::max()) {
    return std::nullopt;
  }
  // The entry views the store's bytes, so the store must outlive it.
  entry.table = store.substr(offset, table_size);
  offset += table_size;
  return entry;
}

bool SizeFits(std::string_view store) {
  return !store.empty() && static_cast<int64_t>(store.size()) <= kMaxSignatureStoreSize;
}

}  // namespace

bool IsSignatureStore(std::string_view store) {
  if (!SizeFits(store)) return false;
  // An entry never runs past the end, so the loop stops exactly at the store's size only when the
  // entries fill it with nothing left over.
  for (size_t offset = 0; offset < store.size();) {
    if (!EntryAt(store, offset)) return false;
  }
  return true;
}

std::optional<std::vector<StoredSignature>> DecodeSignatureStore(std::string_view store) {
  if (!IsSignatureStore(store)) return std::nullopt;
  std::vector<StoredSignature> entries;
  // IsSignatureStore walked the same offsets, so each EntryAt here succeeds and the dereference
  // holds.
  for (size_t offset = 0; offset < store.size();) entries.push_back(*EntryAt(store, offset));
  return entries;
}

std::optional<StoredSignature> FindStoredSignature(std::string_view store, uint32_t length,
                                                   uint32_t crc) {
  if (!SizeFits(store)) return std::nullopt;
  // Entries after the first match are not checked. A bad entry before any match gives nullopt, and
  // of duplicate entries the first wins.
  for (size_t offset = 0; offset < store.size();) {
    std::optional<StoredSignature> entry = EntryAt(store, offset);
    if (!entry) return std::nullopt;
    if (entry->signed_length == length && entry->signed_crc == crc) return entry;
  }
  return std::nullopt;
}

std::string EncodeSignatureStore(const std::vector<StoredSignature>& entries) {
  std::string store;
  for (const StoredSignature& entry : entries) {
    // TableSize is cast to 32 bits, so entries must already keep the limits DecodeSignatureStore
    // checks.
    AppendLittleEndian(store, StoredSignatureHeader{entry.signed_length, entry.signed_crc,
                                                    entry.checksum,
                                                    static_cast<uint32_t>(entry.table.size())});
    store += entry.table;
  }
  return store;
}

}  // namespace scrsetup
