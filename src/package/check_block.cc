/*
 * Builds and parses the check block that follows a setup package's end signature, and computes the
 * CRCs it records. EncodeCheckBlock writes the fixed header, then the non-empty facts in
 * kFactFields order, then the optional trailing fields; it then patches BlockSize and appends the
 * block's own CRC. DecodeCheckBlock walks the same layout back and tells a missing or
 * unknown-format block (kAbsent) from one whose bytes fail a check (kDamaged). ReadCheckBlock
 * reads at most kMaxCheckBlockSize bytes from package_end, decodes them, ties the block to the
 * record's PayloadSize, and reads and checks the signature store after it. RangeCrc streams a file
 * range through a bounded buffer, and StubCrc and TailCrc build on it.
 */
#include "package/check_block.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "package/crc32.h"
#include "package/little_endian.h"
#include "package/package_reader.h"
#include "package/pe_header.h"
#include "package/signature_store.h"

namespace scrsetup {
namespace {

// Four bytes: the uint16 Id and uint16 Length in front of every field, known or not.
constexpr int64_t kFieldHeaderSize = sizeof(CheckFieldHeader);
constexpr size_t kCrcSize = kCheckBlockCrcSize;
// The signature store field: uint32 StoreSize, uint32 StoreCrc.
constexpr uint16_t kStoreFieldSize = 2 * sizeof(uint32_t);
// The StubCheck field: uint32 StubCrc.
constexpr uint16_t kStubFieldSize = sizeof(uint32_t);
// The room the scope field takes at most.
constexpr int64_t kScopeFieldRoom = kFieldHeaderSize + static_cast<int64_t>(kUserScopeText.size());

// Writes the 4-byte Id/Length head little-endian; the caller must append exactly `length` bytes
// after it, because the decoder uses Length to find the next field.
void PutFieldHeader(std::string& out, CheckFieldId id, size_t length) {
  AppendLittleEndian(out, CheckFieldHeader{static_cast<uint16_t>(id), static_cast<uint16_t>(length)});
}

// Ties a fact field's id to the PackageFacts member it carries and to the name problem messages
// use, so the encoder, the decoder and FactsRoomProblem share one table.
struct FactField {
  CheckFieldId id;
  std::string PackageFacts::*text;
  std::string_view name;
};

// The encoder writes facts in this order; the decoder matches by id, so it accepts them in any
// order and a repeated id's later text wins.
constexpr FactField kFactFields[] = {
    {CheckFieldId::kDisplayVersion, &PackageFacts::display_version, "the version"},
    {CheckFieldId::kPublisher, &PackageFacts::publisher, "the publisher"},
    {CheckFieldId::kHelpLink, &PackageFacts::help_link, "the help link"},
};

// Field 6; false when it is not 13 bytes or names a method this reader
// cannot decode.
bool ReadPayloadField(std::string_view bytes, PayloadCoding& coding) {
  // Exactly 13 bytes, the packed PayloadField; any other length counts as damage.
  if (bytes.size() != sizeof(PayloadField)) return false;
  const auto field = LoadLittleEndian<PayloadField>(bytes, 0);
  const auto method = PayloadMethod{field.Method};
  if (method != PayloadMethod::kStored && method != PayloadMethod::kLzma &&
      method != PayloadMethod::kLzmaBlocks) {
    return false;
  }
  // Assigned only after the method checks out, so on failure `coding` keeps whatever it held.
  coding = {method, field.InstalledSize, field.InstalledCrc};
  return true;
}

}  // namespace

namespace {

// The room the fields after the facts take.
int64_t TrailingFieldsRoom(const CheckBlock& block) {
  // Each optional field costs its 4-byte head plus its body: store 4+8=12, payload 4+13=17, stub
  // 4+4=8, system folder 4+6=10, so a block with all four needs 47 bytes. The scope field is not
  // counted here; callers reserve kScopeFieldRoom for it separately.
  return (block.store_size != 0 ? kFieldHeaderSize + kStoreFieldSize : 0) +
         (block.payload.method != PayloadMethod::kStored
              ? kFieldHeaderSize + static_cast<int64_t>(sizeof(PayloadField))
              : 0) +
         (block.stub_crc ? kFieldHeaderSize + kStubFieldSize : 0) +
         (block.screensaver_folder == ScreensaverFolder::kSystem
              ? kFieldHeaderSize + static_cast<int64_t>(kSystemFolderText.size())
              : 0);
}

// What to tell an author whose facts do not fit.
std::string FactsRoomProblem(const CheckBlock& block) {
  // Counted in size_t: a 64-bit number in a text would make the 32-bit
  // stub, which links this file, carry a 64-bit division.
  size_t texts = 0, given = 0;
  for (const FactField& each : kFactFields) {
    texts += (block.facts.*each.text).size();
    given += (block.facts.*each.text).empty() ? 0 : 1;
  }
  // Room for fact texts is the maximum less the fixed part, the scope reservation, the trailing
  // fields, the block CRC and one head per given fact. With no trailing fields and two facts
  // given, that is 4096 - 24 - 8 - 0 - 4 - 2*4 = 4052.
  const auto room = static_cast<size_t>(kMaxCheckBlockSize - kCheckBlockFixedSize - kScopeFieldRoom -
                                        TrailingFieldsRoom(block) - kCheckBlockCrcSize) -
                    given * static_cast<size_t>(kFieldHeaderSize);
  return "the version, publisher and help link take " + std::to_string(texts) +
         " bytes together; the package has room for " + std::to_string(room);
}

// The fields after the facts, each only where it says more than its absence.
void AppendTrailingFields(const CheckBlock& block, std::string& bytes) {
  // A machine-scope package's block is the one it was before scopes
  // existed: absence means machine.
  if (block.scope == InstallScope::kUser) {
    // The trailing fields go out as scope, folder, payload, store, stub; with no stub the store
    // field is the last one before the CRC.
    PutFieldHeader(bytes, CheckFieldId::kInstallScope, kUserScopeText.size());
    bytes += kUserScopeText;
  }
  // Absence means the installation folder, as before the field existed.
  if (block.screensaver_folder == ScreensaverFolder::kSystem) {
    PutFieldHeader(bytes, CheckFieldId::kScreensaverFolder, kSystemFolderText.size());
    bytes += kSystemFolderText;
  }
  // A stored payload writes no field, so its installed_size and installed_crc are dropped and
  // decode back as zero.
  if (block.payload.method != PayloadMethod::kStored) {
    PutFieldHeader(bytes, CheckFieldId::kPayload, sizeof(PayloadField));
    AppendLittleEndian(bytes, PayloadField{static_cast<uint8_t>(block.payload.method),
                                           block.payload.installed_size,
                                           block.payload.installed_crc});
  }
  // A store_size of 0 stands for no store, so a zero-length store cannot be described.
  if (block.store_size != 0) {
    PutFieldHeader(bytes, CheckFieldId::kSignatureStore, kStoreFieldSize);
    AppendLittleEndian(bytes, block.store_size);
    AppendLittleEndian(bytes, block.store_crc);
  }
  // Tested for presence rather than value, so a StubCrc of 0 is still written.
  if (block.stub_crc) {
    PutFieldHeader(bytes, CheckFieldId::kStubCheck, kStubFieldSize);
    AppendLittleEndian(bytes, *block.stub_crc);
  }
}

}  // namespace

std::optional<std::string> EncodeCheckBlock(const CheckBlock& block, std::string* problem) {
  // Zero-initialised, so any header bytes not set below go out as zero.
  CheckBlockHeader header{};
  // Copies the 8 tag bytes without a terminator, since Tag is char[8].
  std::memcpy(header.Tag, kCheckBlockTag.data(), sizeof header.Tag);
  header.FormatVersion = kCheckBlockFormat;
  header.BlockSize = 0;  // set below
  header.CoveredLength = block.covered_length;
  header.PayloadCrc = block.payload_crc;
  header.TailCrc = block.tail_crc;
  std::string bytes;
  AppendLittleEndian(bytes, header);
  // The trailing fields do not depend on the facts, so their room is the same for every fact's
  // check.
  const int64_t trailing = TrailingFieldsRoom(block);
  for (const FactField& field : kFactFields) {
    const std::string& text = block.facts.*field.text;
    // An empty fact writes no field; the decoder then leaves the member empty, which is how
    // absence reads back.
    if (text.empty()) continue;
    // Checked per text so the problem can name the fact; the whole-block check after the CRC
    // catches runs that only form across field boundaries.
    if (HoldsEndSignature(text)) {
      if (problem) *problem = std::string(field.name) + " holds an end signature";
      return std::nullopt;
    }
    // Before each fact is appended, the following must fit in kMaxCheckBlockSize together: the
    // block so far, this fact's head and text, the scope field's room (reserved whether or not
    // scope is written), the trailing fields and the block CRC.
    if (static_cast<int64_t>(bytes.size() + text.size()) + kFieldHeaderSize + kScopeFieldRoom +
            trailing + kCheckBlockCrcSize >
        kMaxCheckBlockSize) {
      if (problem) *problem = FactsRoomProblem(block);
      return std::nullopt;
    }
    PutFieldHeader(bytes, field.id, text.size());
    bytes += text;
  }
  AppendTrailingFields(block, bytes);
  // BlockSize counts the CRC about to be appended; the room checks keep the total at or below
  // 4096, which fits the uint16.
  StoreLittleEndian(bytes.data() + offsetof(CheckBlockHeader, BlockSize),
                    static_cast<uint16_t>(bytes.size() + kCrcSize));
  // The CRC covers every byte before it, including the patched BlockSize, so the patch has to come
  // first.
  AppendLittleEndian(bytes, Crc32(0, bytes.data(), bytes.size()));
  // A run of CRC bytes next to a text could still spell a signature.
  if (HoldsEndSignature(bytes)) {
    if (problem) *problem = "the version, publisher and help link spell an end signature";
    return std::nullopt;
  }
  return bytes;
}

CheckBlockRead DecodeCheckBlock(std::string_view after) {
  CheckBlockRead read;
  // Fewer than 10 bytes cannot hold Tag and FormatVersion. With another tag or format this returns
  // the default kAbsent, so padding or a certificate after the signature reads as no block.
  if (after.size() < offsetof(CheckBlockHeader, BlockSize) ||
      after.substr(0, kCheckBlockTag.size()) != kCheckBlockTag ||
      LoadLittleEndian<uint16_t>(after, offsetof(CheckBlockHeader, FormatVersion)) !=
          kCheckBlockFormat) {
    return read;  // absent, or a format this reader cannot check
  }
  // The tag and format matched, so every failure from here on is kDamaged; read.block may keep
  // fields parsed before the failure, and callers go by state.
  read.state = CheckBlockState::kDamaged;
  // At least the 24-byte header plus the 4-byte CRC must be there before the header is loaded.
  if (after.size() < static_cast<size_t>(kMinCheckBlockSize)) return read;
  const auto header = LoadLittleEndian<CheckBlockHeader>(after, 0);
  const size_t size = header.BlockSize;
  // BlockSize must lie in 28..4096 and within the bytes given; bytes past it are ignored.
  if (size < static_cast<size_t>(kMinCheckBlockSize) || size > static_cast<size_t>(kMaxCheckBlockSize) ||
      size > after.size()) {
    return read;
  }
  std::string_view bytes = after.substr(0, size);
  // A block whose bytes changed fails here, before any field is read.
  if (Crc32(0, bytes.data(), size - kCrcSize) != LoadLittleEndian<uint32_t>(bytes, size - kCrcSize)) {
    return read;
  }
  CheckBlock& block = read.block;
  block.covered_length = header.CoveredLength;
  block.payload_crc = header.PayloadCrc;
  block.tail_crc = header.TailCrc;
  // Fields run from the end of the header up to the block CRC.
  size_t offset = kCheckBlockFixedSize;
  const size_t fields_end = size - kCrcSize;
  while (offset < fields_end) {
    // One to three stray bytes before the CRC cannot hold a field head, so they make the block
    // damaged.
    if (fields_end - offset < static_cast<size_t>(kFieldHeaderSize)) return read;
    const auto [id, length] = LoadLittleEndian<CheckFieldHeader>(bytes, offset);
    offset += kFieldHeaderSize;
    // Length is checked against the bytes left before the CRC, so a field cannot reach into the
    // CRC or past the block.
    if (length > fields_end - offset) return read;
    const std::string_view text = bytes.substr(offset, length);
    for (const FactField& field : kFactFields) {
      if (field.id == CheckFieldId{id}) block.facts.*field.text = std::string(text);
    }
    if (id == static_cast<uint16_t>(CheckFieldId::kInstallScope)) {
      const std::optional<InstallScope> scope = ScopeNamed(text);
      // The text must match "user" or "machine" exactly; anything else is damage, and scope keeps
      // its default.
      if (!scope) return read;
      block.scope = *scope;
    }
    if (id == static_cast<uint16_t>(CheckFieldId::kScreensaverFolder)) {
      const std::optional<ScreensaverFolder> folder = FolderNamed(text);
      if (!folder) return read;
      block.screensaver_folder = *folder;
    }
    if (id == static_cast<uint16_t>(CheckFieldId::kSignatureStore)) {
      // Exactly 8 bytes, StoreSize then StoreCrc.
      if (length != kStoreFieldSize) return read;
      block.store_size = LoadLittleEndian<uint32_t>(bytes, offset);
      block.store_crc = LoadLittleEndian<uint32_t>(bytes, offset + sizeof(uint32_t));
    }
    if (id == static_cast<uint16_t>(CheckFieldId::kPayload) &&
        !ReadPayloadField(bytes.substr(offset, length), block.payload)) {
      return read;
    }
    if (id == static_cast<uint16_t>(CheckFieldId::kStubCheck)) {
      if (length != kStubFieldSize) return read;
      block.stub_crc = LoadLittleEndian<uint32_t>(bytes, offset);
    }
    // Every field, known or not, is stepped over by its Length, so ids this reader does not know
    // are passed over.
    offset += length;
  }
  // Reached only when the fields end exactly at the CRC.
  read.state = CheckBlockState::kPresent;
  read.block_size = static_cast<int64_t>(size);
  return read;
}

CheckBlockRead ReadCheckBlock(File& file, int64_t package_end, const SetupRecord& record) {
  const int64_t size = file.Size();
  CheckBlockRead damaged;
  damaged.state = CheckBlockState::kDamaged;
  // A file shorter than package_end cannot hold the package, so there is no place to look for a
  // block.
  if (size < package_end) return damaged;
  // At most kMaxCheckBlockSize bytes are read, fewer when the file ends sooner; DecodeCheckBlock
  // then judges whether they are enough.
  const int64_t available = std::min(size - package_end, kMaxCheckBlockSize);
  std::string after(static_cast<size_t>(available), '\0');
  if (!ReadExactly(file, package_end, after.data(), available)) return damaged;
  CheckBlockRead read = DecodeCheckBlock(after);
  // kAbsent and kDamaged from the decoder are passed on as they are.
  if (read.state != CheckBlockState::kPresent) return read;
  // The block must cover exactly the record's payload up to the signature, so a block that belongs
  // to another package fails here; both sides are widened to int64_t before subtracting.
  if (int64_t{read.block.covered_length} != int64_t{record.PayloadSize} - kSignatureSize) {
    return damaged;
  }
  if (read.block.store_size != 0) {
    // The size is capped before a buffer is read for it.
    if (read.block.store_size > kMaxSignatureStoreSize) return damaged;
    std::optional<std::string> store =
        ReadBlock(file, package_end + read.block_size, read.block.store_size);
    // The store must match its size and CRC, and its own layout must check out.
    if (!store || Crc32(0, store->data(), store->size()) != read.block.store_crc ||
        !IsSignatureStore(*store)) {
      return damaged;
    }
    read.signature_store = std::move(*store);
  }
  return read;
}

std::optional<uint32_t> RangeCrc(File& file, int64_t offset, int64_t count, uint32_t crc) {
  if (count < 0) return std::nullopt;
  // The buffer is at least 1 byte even when count is 0, and at most 65536 bytes. For example, a
  // count of 200000 reads 65536, 65536, 65536, then 3392.
  std::vector<char> buffer(static_cast<size_t>(std::clamp<int64_t>(count, 1, 1 << 16)));
  while (count > 0) {
    const int64_t part = std::min<int64_t>(count, static_cast<int64_t>(buffer.size()));
    // A part that runs past the end of the file fails here, so a range leaving the file yields
    // nullopt.
    if (!ReadExactly(file, offset, buffer.data(), part)) return std::nullopt;
    // Each part continues the running crc, so the result equals one Crc32 over the whole range,
    // and a caller can chain ranges by passing a crc in.
    crc = Crc32(crc, buffer.data(), static_cast<size_t>(part));
    offset += part;
    count -= part;
  }
  return crc;
}

std::optional<uint32_t> StubCrc(File& file, int64_t stub_length) {
  if (stub_length < 0) return std::nullopt;
  // The head is the first kPeHeaderSpan bytes, or the whole stub when it is shorter; this is the
  // part ClearSignatureFields works on.
  const int64_t head_length = std::min<int64_t>(stub_length, kPeHeaderSpan);
  std::vector<unsigned char> head(static_cast<size_t>(head_length));
  if (!ReadExactly(file, 0, head.data(), head_length)) return std::nullopt;
  // Zeroes the checksum and certificate table entry in this copy only, so a signed stub and an
  // unsigned stub give the same CRC.
  ClearSignatureFields(head.data(), head.size());
  // The cleared head's CRC is the starting value for the rest of the stub, read straight from the
  // file; a stub that fits in the head leaves a count of 0.
  return RangeCrc(file, head_length, stub_length - head_length,
                  Crc32(0, head.data(), head.size()));
}

std::optional<uint32_t> TailCrc(File& file, int64_t package_end, const SetupRecord& record) {
  // Spans ExtrasSize plus kRecordSize bytes from ExtrasStart: the extra blocks and the record.
  return RangeCrc(file, ExtrasStart(package_end, record), int64_t{record.ExtrasSize} + kRecordSize);
}

}  // namespace scrsetup
