// The screensaver coded into the package as an LZMA payload in blocks
// (method 2, payload_decoder.h), as a stream: read, coded and written a
// batch of blocks at a time, the CRC-32 of the installed bytes taken as
// they are read, the blocks of a batch coded at once, one per thread.
//
// Each block is coded apart, knowing the 8 MiB before it, with the same
// settings (payload_encoder.h), and the blocks are written in order: the
// package's bytes are the same whatever the number of threads.
//
// Memory is bounded whatever the payload's size: the batch's input
// (8 MiB kept from before it, then `threads` blocks of 16 MiB), each
// block's coded bytes (at most a little over 16 MiB) and each thread's
// coder (about 82 MiB with the 8 MiB window: the binary-tree match
// finder's 64 MiB of links and 16 MiB hash, the SDK's few hundred KiB):
// about 8 + threads x 114 MiB, 236 MiB on two cores.
#pragma once

#include <cstdint>
#include <functional>

#include "package/check_block.h"
#include "package/payload_encoder.h"
#include "platform/file_system.h"

namespace saverpack {

// Told, on the calling thread and a few times a second, how many of the
// payload's bytes have been coded.
using CodingReport = std::function<void(int64_t coded)>;

enum class CodingStatus { kOk, kReadFailed, kWriteFailed, kNoMemory };

struct CodedPayload {
  CodingStatus status = CodingStatus::kOk;
  scrsetup::PayloadCoding coding;  // method 2, the installed size and CRC
  int64_t stored_size = 0;         // bytes written to the output
};

// Codes the `size` bytes of `input` from its current position and writes
// the payload at `output`'s position, on `threads` threads (at least 1).
// `report` may be empty. `block_size` (a multiple of 4, at most
// kLzmaBlockSize) is smaller only in tests: the package's bytes depend on it.
[[nodiscard]] CodedPayload CodePayloadInBlocks(scrsetup::File& input, int64_t size,
                                               scrsetup::File& output, unsigned threads,
                                               const CodingReport& report = {},
                                               uint32_t block_size = scrsetup::kLzmaBlockSize);

}  // namespace saverpack
