// The payload as the installation writes it: the stored bytes turned into
// the installed bytes, chunk by chunk, by the method the check block's
// Payload field names (check_block.h). A stored payload passes unchanged.
// An LZMA payload (method 1) is the classic LZMA format without its size,
// which the Payload field holds:
//
//   0x00  uint8   Properties      (pb * 5 + lp) * 9 + lc; lc + lp at most 4
//   0x01  uint32  DictionarySize  bytes, at most kMaxLzmaDictionary
//   0x05  ...     the coded bytes, up to the payload's end; the end marker
//                 may follow the last installed byte or be left out
//
// An LZMA payload in blocks (method 2) has the same header, then blocks,
// each:
//
//   0x00  uint32  InstalledSize  bytes the block decodes to, at least 1
//   0x04  uint32  StoredSize     coded bytes that follow
//   0x08  ...     the coded bytes: an LZMA stream without header and end
//                 marker, whose coder state starts afresh while its window
//                 goes on: matches may reach back into earlier blocks
//
// The blocks' InstalledSizes add up to the Payload field's. Blocks are
// coded apart (in parallel) and decoded one after another in one window.
//
// The LZMA SDK's LzmaDec (public domain, Debian's lzma-dev) decodes it
// straight into a window of min(DictionarySize, InstalledSize) bytes, from
// which each run of new bytes goes to the sink: memory is that window, the
// coder's probabilities (at most 28 KiB with lc + lp at most 4) and a few
// hundred bytes, whatever the payload's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "package/check_block.h"

namespace scrsetup {

inline constexpr size_t kLzmaHeaderSize = 5;
inline constexpr size_t kLzmaBlockHeaderSize = 8;
// The largest window a package may ask for: an installation needs at most
// this plus a small fixed amount, however large the screensaver.
inline constexpr uint32_t kMaxLzmaDictionary = 8u << 20;
// The most literal context and position bits (lc + lp) a package may use,
// which bounds the coder's probabilities.
inline constexpr unsigned kMaxLzmaLiteralBits = 4;

// Where installed bytes go, in order, as they are decoded.
class InstalledBytesSink {
 public:
  // False stops the decoding (a failed write).
  virtual bool Put(const char* bytes, size_t count) = 0;

 protected:
  ~InstalledBytesSink() = default;
};

enum class DecodeStatus {
  kOk,
  kDamaged,   // not what the Payload field describes: a damaged package
  kNoMemory,  // the window could not be had
  kStopped,   // the sink refused bytes
};

class PayloadDecoder {
 public:
  explicit PayloadDecoder(const PayloadCoding& coding);
  ~PayloadDecoder();
  PayloadDecoder(const PayloadDecoder&) = delete;
  PayloadDecoder& operator=(const PayloadDecoder&) = delete;

  // Takes the next `count` stored bytes and hands what they decode to to
  // `sink`. After anything but kOk the decoder takes nothing more.
  [[nodiscard]] DecodeStatus Feed(const char* stored, size_t count, InstalledBytesSink& sink);
  // After the last stored byte: kOk when an LZMA stream ended exactly
  // there, decoded to InstalledSize bytes whose CRC-32 is InstalledCrc;
  // kDamaged otherwise. Always kOk for a stored payload (its CRC is the
  // check block's PayloadCrc, which the caller checks over the stored bytes).
  [[nodiscard]] DecodeStatus Finish(InstalledBytesSink& sink);
  // The installed bytes handed to the sink so far.
  uint64_t installed() const { return installed_; }

 private:
  struct Lzma;
  DecodeStatus Start();
  DecodeStatus TakeBlockHeader(const unsigned char*& input, size_t& count);
  DecodeStatus EndBlock(InstalledBytesSink& sink);
  DecodeStatus Decode(const unsigned char*& input, size_t& count, bool finish,
                      InstalledBytesSink& sink);
  DecodeStatus Fail(DecodeStatus status);

  const PayloadCoding coding_;
  std::unique_ptr<Lzma> lzma_;
  unsigned char header_[kLzmaHeaderSize] = {};
  size_t header_bytes_ = 0;
  // Method 2: the block header being read, the coded bytes of the current
  // block not yet taken, and whether a block was started.
  unsigned char block_header_[kLzmaBlockHeaderSize] = {};
  size_t block_header_bytes_ = 0;
  uint64_t stored_left_ = 0;
  bool in_block_ = false;
  // Where the current stream's installed bytes end (for method 1, the
  // payload's end).
  uint64_t block_end_ = 0;
  uint64_t installed_ = 0;
  uint32_t crc_ = 0;
  bool failed_ = false;
};

}  // namespace scrsetup
