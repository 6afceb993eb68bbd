// The authoring tool's side of payload_decoder.h: a screensaver coded as an
// LZMA payload (method 1), with the Payload field's facts. The LZMA SDK's
// encoder (LzmaEnc, public domain, Debian's lzma-dev) codes it at level 9
// (binary-tree match finder, optimal parsing) with 64 fast bytes (273 made
// the example's screensaver larger and no other input measurably smaller),
// a dictionary of min(size, kMaxLzmaDictionary) (at least 4 KiB), lc 3,
// lp 0, pb 2, without an end marker; the same input gives the same bytes
// on every host. A payload in blocks (method 2) is coded block by block
// with the same settings, each block apart from the others (so blocks can
// be coded in parallel, in any order) but knowing the bytes before it.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "package/check_block.h"
#include "package/payload_decoder.h"
#include "platform/file_system.h"

namespace scrsetup {

struct EncodedPayload {
  std::string stored;    // the LZMA payload as it goes into the package
  PayloadCoding coding;  // method 1, the input's size and CRC-32
};

// Codes the `size` bytes of `input` from its current position, read in
// bounded chunks; nullopt when a read fails or ends early, or memory lacks.
[[nodiscard]] std::optional<EncodedPayload> EncodeLzmaPayload(File& input, int64_t size);

// The same for bytes in memory, with a dictionary of at most `dictionary`
// bytes (a smaller one only for tests of the decoder's window).
[[nodiscard]] std::optional<EncodedPayload> EncodeLzmaPayload(
    std::string_view bytes, uint32_t dictionary = kMaxLzmaDictionary);

// Installed bytes in each block of a payload in blocks but the last: a
// multiple of 4, so each block starts at the same position state (pb 2).
inline constexpr uint32_t kLzmaBlockSize = 16u << 20;

// The five header bytes of an LZMA payload of `size` installed bytes.
[[nodiscard]] std::string LzmaPayloadHeader(int64_t size);

// Codes one block of a payload in blocks of `payload_size` installed bytes:
// the `size` bytes at `data` + `before`, which follow the `before` bytes at
// `data` (at most kMaxLzmaDictionary, the block's window; as the block's
// position in the payload, a multiple of 4 or that position). Appends the
// block with its InstalledSize and StoredSize to `out`; `coded`, when
// given, counts the block's installed bytes as they are coded. False when
// memory lacks.
[[nodiscard]] bool EncodeLzmaBlock(const char* data, size_t before, size_t size,
                                   int64_t payload_size, std::string& out,
                                   std::atomic<int64_t>* coded = nullptr);

}  // namespace scrsetup
