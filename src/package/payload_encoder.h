// The authoring tool's side of payload_decoder.h: a screensaver coded as an
// LZMA payload (method 1), with the Payload field's facts. The LZMA SDK's
// encoder (LzmaEnc, public domain, Debian's lzma-dev) codes it at level 9
// (binary-tree match finder, optimal parsing) with 64 fast bytes (273 made
// the example's screensaver larger and no other input measurably smaller),
// a dictionary of min(size, kMaxLzmaDictionary) (at least 4 KiB), lc 3,
// lp 0, pb 2, without an end marker; the same input gives the same bytes
// on every host.
#pragma once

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

}  // namespace scrsetup
