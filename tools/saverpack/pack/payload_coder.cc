/*
 * Streams a payload through LZMA block coding. CodePayloadInBlocks writes the header, then loops
 * over batches. Each pass reads up to `threads` blocks into the shared Batch buffer after the kept
 * window, extends the CRC, runs one BlockTask per block (and a WatchTask when a report is given),
 * and writes the coded blocks in index order. Between batches the last bytes of the buffer, at
 * most kMaxLzmaDictionary, move to its front, so every block sees up to that many preceding bytes
 * however the batches fall.
 */
#include "saverpack/pack/payload_coder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "package/crc32.h"
#include "package/payload_decoder.h"
#include "package/payload_encoder.h"
#include "saverpack/host/host_threads.h"

namespace saverpack {
namespace {

using scrsetup::kMaxLzmaDictionary;

constexpr auto kReportPause = std::chrono::milliseconds(250);

CodedPayload Failed(CodingStatus status) {
  CodedPayload result;
  result.status = status;
  return result;
}

// Reads exactly `count` bytes into `buffer`.
bool ReadExactly(scrsetup::File& input, char* buffer, int64_t count) {
  // A read that returns nothing, an error, or more than was asked ends the loop as a failure, so
  // an input shorter than `count` cannot spin forever.
  while (count > 0) {
    const int64_t got = input.Read(buffer, count);
    if (got <= 0 || got > count) return false;
    buffer += got;
    count -= got;
  }
  return true;
}

bool WriteAll(scrsetup::File& output, const std::string& bytes) {
  return output.Write(bytes.data(), static_cast<int64_t>(bytes.size())) ==
         static_cast<int64_t>(bytes.size());
}

// One batch: the blocks coded at once, and what they were coded to.
struct Batch {
  size_t block_size = 0;
  std::unique_ptr<char[]> buffer;  // kept bytes, then the batch's input
  size_t kept = 0;                 // bytes before the batch's input
  size_t input = 0;                // the batch's input bytes
  std::vector<std::string> blocks;
  // Added to by EncodeLzmaBlock through the pointer while the blocks run, and read by the watcher
  // for its reports.
  std::atomic<int64_t> coded{0};
  std::atomic<bool> failed{false};
  // Counts finished block tasks; the watcher stops once it equals blocks.size().
  std::atomic<unsigned> ended{0};
};

// The coding task of block `index` of the batch.
std::function<void()> BlockTask(Batch& batch, size_t index, int64_t payload_size) {
  return [&batch, index, payload_size] {
    // The block's input starts at index × block_size within the batch, and the last block takes
    // what remains: 150 KiB of input with 64 KiB blocks gives block 2 a size of 22 KiB.
    const size_t start = index * batch.block_size;
    const size_t size = std::min<size_t>(batch.block_size, batch.input - start);
    // The block's context is the kept window plus the earlier blocks of this batch, capped at the
    // dictionary size.
    const size_t before = std::min<size_t>(kMaxLzmaDictionary, batch.kept + start);
    std::string& out = batch.blocks[index];
    out.reserve(size + size / 64 + 1024);
    if (!scrsetup::EncodeLzmaBlock(batch.buffer.get() + batch.kept + start - before, before, size,
                                   payload_size, out, &batch.coded)) {
      batch.failed = true;
    }
    // Counted whether or not coding succeeded, so the watcher always ends.
    ++batch.ended;
  };
}

// Tells `report` how far the batch has got until all its blocks ended.
std::function<void()> WatchTask(Batch& batch, int64_t done_before, const CodingReport& report) {
  return [&batch, done_before, &report] {
    while (batch.ended < batch.blocks.size()) {
      report(done_before + batch.coded);
      std::this_thread::sleep_for(kReportPause);
    }
  };
}

}  // namespace

CodedPayload CodePayloadInBlocks(scrsetup::File& input, int64_t size, scrsetup::File& output,
                                 unsigned threads, const CodingReport& report,
                                 uint32_t block_size) {
  CodedPayload result;
  // Block sizes outside these limits are turned away with kNoMemory.
  if (block_size == 0 || block_size % 4 != 0 || block_size > scrsetup::kLzmaBlockSize) {
    return Failed(CodingStatus::kNoMemory);
  }
  threads = std::max(threads, 1u);
  const int64_t blocks_total = (size + block_size - 1) / block_size;
  // Threads are capped by the payload's block count. For example, 100 KiB in 64 KiB blocks gives
  // two blocks, so at most two threads. A size of 0 gives one thread.
  threads = static_cast<unsigned>(std::min<int64_t>(threads, std::max<int64_t>(blocks_total, 1)));
  Batch batch;
  batch.block_size = block_size;
  // Room for the window plus one full batch.
  const size_t capacity = kMaxLzmaDictionary + size_t{threads} * block_size;
  batch.buffer.reset(new (std::nothrow) char[capacity]);
  if (!batch.buffer) return Failed(CodingStatus::kNoMemory);
  const std::string header = scrsetup::LzmaPayloadHeader(size);
  if (!WriteAll(output, header)) return Failed(CodingStatus::kWriteFailed);
  result.stored_size = static_cast<int64_t>(header.size());
  uint32_t crc = 0;
  // For a size of 0 the loop never runs, so only the header is written and the CRC stays 0.
  for (int64_t done = 0; done < size;) {
    batch.input = static_cast<size_t>(
        std::min<int64_t>(size - done, int64_t{threads} * block_size));
    char* in = batch.buffer.get() + batch.kept;
    if (!ReadExactly(input, in, static_cast<int64_t>(batch.input))) {
      return Failed(CodingStatus::kReadFailed);
    }
    crc = scrsetup::Crc32(crc, in, batch.input);
    const size_t count = (batch.input + block_size - 1) / block_size;
    batch.blocks.assign(count, std::string());
    batch.coded = 0;
    batch.ended = 0;
    std::vector<std::function<void()>> tasks;
    if (report) tasks.push_back(WatchTask(batch, done, report));
    for (size_t i = 0; i < count; ++i) tasks.push_back(BlockTask(batch, i, size));
    RunTogether(tasks);
    // If any block failed, nothing of this batch is written.
    if (batch.failed) return Failed(CodingStatus::kNoMemory);
    // Writing in index order rather than finishing order keeps the output independent of the
    // thread count.
    for (const std::string& block : batch.blocks) {
      if (!WriteAll(output, block)) return Failed(CodingStatus::kWriteFailed);
      result.stored_size += static_cast<int64_t>(block.size());
    }
    done += static_cast<int64_t>(batch.input);
    if (report) report(done);
    // The window the next batch's first block knows.
    const size_t total = batch.kept + batch.input;
    // For example, with 8 MiB kept and 32 MiB read, total is 40 MiB and the last 8 MiB move to the
    // front. memmove is used because the source and destination can overlap when total is under
    // twice keep.
    const size_t keep = std::min<size_t>(kMaxLzmaDictionary, total);
    std::memmove(batch.buffer.get(), batch.buffer.get() + total - keep, keep);
    batch.kept = keep;
  }
  result.coding = {scrsetup::PayloadMethod::kLzmaBlocks, static_cast<uint64_t>(size), crc};
  return result;
}

}  // namespace saverpack
