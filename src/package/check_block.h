// The check block: what a SetupPackage carries to check its own bytes, and
// the optional facts about the screensaver that the uninstall entry shows.
//
// It stands directly after the end signature, so a reader that does not
// know it sees only bytes after the signature, which it already skips. An
// Authenticode signature added later goes after the block (with the padding
// the signing tool adds), so the block is read at PackageEnd, never at the
// end of the file. An UninstallerPackage carries none.
//
//   ... | SetupRecord | "Vornex.sig" | check block | signature store | (padding, certificate)
//                                     ^ PackageEnd  ^ PackageEnd + BlockSize
//
//   0x00  char[8]   Tag            "SCRcheck"
//   0x08  uint16    FormatVersion  1; raised only when the fixed fields
//                                  change meaning (new facts are new fields)
//   0x0a  uint16    BlockSize      bytes from Tag to BlockCrc inclusive,
//                                  kMinBlockSize to kMaxBlockSize
//   0x0c  uint32    CoveredLength  bytes covered: payload, extra blocks and
//                                  record, which end where the signature
//                                  starts (PayloadSize - 10)
//   0x10  uint32    PayloadCrc     CRC-32 of the payload
//   0x14  uint32    TailCrc        CRC-32 of the extra blocks and the record
//                                  as stored in the file
//   0x18  fields    { uint16 Id, uint16 Length, Length bytes } ...
//   end-4 uint32    BlockCrc       CRC-32 of every byte of the block before it
//
// Integers are little-endian; CRC-32 is zlib's (polynomial 0xEDB88320,
// reflected, initial and final value 0xFFFFFFFF). A field's text is in the
// package's code page, without NUL. Ids: 1 DisplayVersion, 2 Publisher,
// 3 HelpLink, 4 InstallScope ("user" or "machine"; absent means machine),
// 5 SignatureStore, 8 bytes: uint32 StoreSize, uint32 StoreCrc, the size
// and CRC-32 of the signature store that follows the block directly
// (signature_store.h), so the block covers the store too; 6 Payload,
// 13 bytes, written only for a compressed payload (absent: stored as it is):
//
//   0x00  uint8   Method         0 stored, 1 LZMA, 2 LZMA in blocks
//                                (payload_decoder.h)
//   0x01  uint64  InstalledSize  bytes the payload decodes to
//   0x09  uint32  InstalledCrc   CRC-32 of those bytes
//
// PayloadSize, CoveredLength and PayloadCrc keep their meaning for the
// bytes stored in the file; InstalledSize and InstalledCrc describe what
// the installation writes. 7 StubCheck, 4 bytes: uint32 StubCrc, the CRC-32
// of the bytes before the payload (the Stub) with the PE checksum and
// certificate table entry counted as zero bytes (StubCrc below), so the
// block covers the package from its first byte except what signing changes
// and appends. 8 ScreensaverFolder, the text "system" (the screensaver
// goes into the system folder the Screen Saver settings list, where the
// installation may write there) or "installation"; absent means
// installation, the layout of packages before the field existed. A reader skips
// ids it does not know, and a later id for the same fact replaces the
// earlier one. No byte run of the block may equal an
// end signature (the writer refuses such texts), so the signature nearest
// the end of the file stays the package's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "package/setup_record.h"
#include "platform/file_system.h"

namespace scrsetup {

inline constexpr std::string_view kCheckBlockTag = "SCRcheck";
inline constexpr uint16_t kCheckBlockFormat = 1;

// The fixed fields, as the diagram above lays them out.
#pragma pack(push, 1)
struct CheckBlockHeader {
  char Tag[8];
  uint16_t FormatVersion;
  uint16_t BlockSize;
  uint32_t CoveredLength;
  uint32_t PayloadCrc;
  uint32_t TailCrc;
};
// A field's head; Length bytes follow it.
struct CheckFieldHeader {
  uint16_t Id;
  uint16_t Length;
};
// Field 6, Payload.
struct PayloadField {
  uint8_t Method;
  uint64_t InstalledSize;
  uint32_t InstalledCrc;
};
#pragma pack(pop)

static_assert(offsetof(CheckBlockHeader, FormatVersion) == 0x08);
static_assert(offsetof(CheckBlockHeader, BlockSize) == 0x0a);
static_assert(offsetof(CheckBlockHeader, CoveredLength) == 0x0c);
static_assert(offsetof(CheckBlockHeader, PayloadCrc) == 0x10);
static_assert(offsetof(CheckBlockHeader, TailCrc) == 0x14);
static_assert(sizeof(CheckBlockHeader) == 0x18, "the fields start at 0x18");
static_assert(sizeof(CheckFieldHeader) == 4);
static_assert(offsetof(PayloadField, InstalledSize) == 0x01);
static_assert(offsetof(PayloadField, InstalledCrc) == 0x09);
static_assert(sizeof(PayloadField) == 13);

inline constexpr int64_t kCheckBlockFixedSize = sizeof(CheckBlockHeader);
// BlockCrc, the block's last field.
inline constexpr int64_t kCheckBlockCrcSize = sizeof(uint32_t);
inline constexpr int64_t kMinCheckBlockSize = kCheckBlockFixedSize + kCheckBlockCrcSize;
inline constexpr int64_t kMaxCheckBlockSize = 4096;

enum class CheckFieldId : uint16_t {
  kDisplayVersion = 1,
  kPublisher = 2,
  kHelpLink = 3,
  kInstallScope = 4,
  kSignatureStore = 5,
  kPayload = 6,
  kStubCheck = 7,
  kScreensaverFolder = 8,
};

// How the payload is stored in the file (field 6's Method).
enum class PayloadMethod : uint8_t { kStored = 0, kLzma = 1, kLzmaBlocks = 2 };

// What the installation makes of the stored payload: the stored bytes as
// they are, or what they decode to (installed_size and installed_crc are
// those of the decoded bytes; unused for kStored).
struct PayloadCoding {
  PayloadMethod method = PayloadMethod::kStored;
  uint64_t installed_size = 0;
  uint32_t installed_crc = 0;
};

// Who the package installs for. A machine-scope package installs for every
// user where this user may write the machine's places, and for this user
// alone where not; a user-scope package always for this user alone.
enum class InstallScope : uint8_t { kMachine, kUser };

// The InstallScope field's texts.
inline constexpr std::string_view kMachineScopeText = "machine";
inline constexpr std::string_view kUserScopeText = "user";

inline constexpr std::string_view ScopeText(InstallScope scope) {
  return scope == InstallScope::kUser ? kUserScopeText : kMachineScopeText;
}

// The scope `text` names ("user" or "machine", exactly); nullopt for any
// other text.
inline constexpr std::optional<InstallScope> ScopeNamed(std::string_view text) {
  if (text == kUserScopeText) return InstallScope::kUser;
  if (text == kMachineScopeText) return InstallScope::kMachine;
  return std::nullopt;
}

// Where the installation puts the screensaver file: into the installation
// folder with the rest, or into the system folder the Screen Saver settings
// list (where the installation may write there; elsewhere it stays in the
// installation folder).
enum class ScreensaverFolder : uint8_t { kInstallation, kSystem };

// The ScreensaverFolder field's texts, also saverpack's option values.
inline constexpr std::string_view kSystemFolderText = "system";
inline constexpr std::string_view kInstallationFolderText = "installation";

inline constexpr std::string_view FolderText(ScreensaverFolder folder) {
  return folder == ScreensaverFolder::kSystem ? kSystemFolderText : kInstallationFolderText;
}

// The folder `text` names ("system" or "installation", exactly); nullopt
// for any other text.
inline constexpr std::optional<ScreensaverFolder> FolderNamed(std::string_view text) {
  if (text == kSystemFolderText) return ScreensaverFolder::kSystem;
  if (text == kInstallationFolderText) return ScreensaverFolder::kInstallation;
  return std::nullopt;
}

// The facts about the screensaver a package may carry; empty when absent.
struct PackageFacts {
  std::string display_version;
  std::string publisher;
  std::string help_link;
};

struct CheckBlock {
  uint32_t covered_length = 0;
  uint32_t payload_crc = 0;
  uint32_t tail_crc = 0;
  PackageFacts facts;
  InstallScope scope = InstallScope::kMachine;
  ScreensaverFolder screensaver_folder = ScreensaverFolder::kInstallation;
  // The signature store after the block; none when store_size is 0.
  uint32_t store_size = 0;
  uint32_t store_crc = 0;
  PayloadCoding payload{};
  // StubCrc; absent in blocks of earlier authoring tools.
  std::optional<uint32_t> stub_crc = std::nullopt;
};

// What stands after the end signature.
enum class CheckBlockState {
  kAbsent,   // no block (or one of a format this reader does not know)
  kDamaged,  // a block whose own bytes are damaged or do not fit the package
  kPresent,
};

struct CheckBlockRead {
  CheckBlockState state = CheckBlockState::kAbsent;
  CheckBlock block;
  int64_t block_size = 0;       // BlockSize, when present
  std::string signature_store;  // the store's bytes, checked, when present
};

// The block's bytes for `block`: fields only for facts that are not empty,
// the scope field only for a user-scope package, the folder field only for
// kSystem, the payload field only
// for a compressed payload, and the StubCheck field when `block.stub_crc` is
// set.
// nullopt when the block would exceed kMaxCheckBlockSize or a text holds an
// end signature (names the fact in `problem`).
[[nodiscard]] std::optional<std::string> EncodeCheckBlock(const CheckBlock& block,
                                                          std::string* problem);

// Parses the block from the bytes that follow the end signature (at most
// kMaxCheckBlockSize of them are looked at). A scope field holding neither
// "user" nor "machine", a folder field holding neither "system" nor
// "installation", or a payload field of another length or with a
// method this reader cannot decode, makes the block damaged.
[[nodiscard]] CheckBlockRead DecodeCheckBlock(std::string_view after_signature);

// Reads and parses the block after the setup package ending at
// `package_end`, and the signature store after it when the block names one;
// kDamaged also when its CoveredLength is not the one the record gives
// (PayloadSize - 10), when the store does not match its size and CRC or
// its entries do not fill it (signature_store.h), or a read fails.
[[nodiscard]] CheckBlockRead ReadCheckBlock(File& file, int64_t package_end,
                                            const SetupRecord& record);

// The CRC-32 of `count` bytes of `file` from `offset`, read through a
// bounded buffer, continuing `crc` (0 to start one); nullopt when a read
// fails or the range leaves the file.
[[nodiscard]] std::optional<uint32_t> RangeCrc(File& file, int64_t offset, int64_t count,
                                               uint32_t crc = 0);

// The StubCheck CRC of the first `stub_length` bytes of `file`: their CRC-32
// with the PE header's checksum and certificate table entry (pe_header.h)
// taken as zero bytes, so signing the package does not change it; a stub
// without such a header counts every byte as it is. nullopt when a read
// fails or the range leaves the file.
[[nodiscard]] std::optional<uint32_t> StubCrc(File& file, int64_t stub_length);

// The CRC-32 of the extra blocks and the record as the file holds them;
// nullopt when a read fails.
[[nodiscard]] std::optional<uint32_t> TailCrc(File& file, int64_t package_end,
                                              const SetupRecord& record);

}  // namespace scrsetup
