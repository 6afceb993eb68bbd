/*
 * Tests CodePayloadInBlocks with 64 KiB blocks against files held in memory. MemoryFile serves the
 * input and gathers the output; when the output's read_from points at the input, each write
 * records how far the input had been read. Code runs one coding and hands back the result and the
 * bytes, and StringSink collects what the decoder gives back. The tests check that the output is
 * identical for any thread count and decodes to the input, that writes interleave with bounded
 * reads, and that a short input is a read failure.
 */
#include "saverpack/pack/payload_coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "package/crc32.h"
#include "package/payload_decoder.h"

namespace saverpack {
namespace {

// Bytes in memory as a File; records how far reading had got at each write
// and the largest read asked for.
class MemoryFile : public scrsetup::File {
 public:
  explicit MemoryFile(std::string bytes = {}) : bytes_(std::move(bytes)) {}
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  int64_t Position() override { return position_; }
  bool Seek(int64_t offset) override {
    position_ = offset;
    return true;
  }
  int64_t Read(void* buffer, int64_t count) override {
    largest_read = std::max(largest_read, count);
    // Reads are clipped to what remains, so a read at the end returns 0, which ReadExactly treats
    // as failure.
    const int64_t part = std::min<int64_t>(count, Size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(part));
    position_ += part;
    return part;
  }
  int64_t Write(const void* data, int64_t count) override {
    // Each write records the input's position at that moment; replace overwrites from the current
    // position and extends the string at the end.
    if (read_from) read_at_writes.push_back(read_from->position_);
    bytes_.replace(static_cast<size_t>(position_), static_cast<size_t>(count),
                   static_cast<const char*>(data), static_cast<size_t>(count));
    position_ += count;
    return count;
  }
  const std::string& bytes() const { return bytes_; }

  int64_t largest_read = 0;
  const MemoryFile* read_from = nullptr;  // the input, for read_at_writes
  std::vector<int64_t> read_at_writes;

 private:
  std::string bytes_;
  int64_t position_ = 0;
};

// Text with repeats far apart, and random stretches.
std::string Payload(size_t size) {
  // The fixed seed makes the payload the same on every run.
  std::mt19937 random(11);
  std::string bytes;
  while (bytes.size() < size) {
    bytes += "Frame " + std::to_string(bytes.size() % 7919) + " of the aurora over the hills. ";
    if (random() % 32 == 0) {
      for (int i = 0; i < 300; ++i) bytes += static_cast<char>(random());
    }
  }
  bytes.resize(size);
  return bytes;
}

constexpr uint32_t kTestBlock = 64 << 10;

struct Coded {
  CodedPayload result;
  std::string stored;
};

Coded Code(const std::string& bytes, unsigned threads, MemoryFile* input = nullptr) {
  MemoryFile own(bytes);
  // A caller's own input is used in place of a copy, so its largest_read and, at 499, its
  // read_at_writes can be checked afterwards.
  MemoryFile& in = input ? *input : own;
  MemoryFile out;
  out.read_from = &in;
  Coded coded;
  coded.result =
      CodePayloadInBlocks(in, static_cast<int64_t>(bytes.size()), out, threads, {}, kTestBlock);
  coded.stored = out.bytes();
  if (input) input->read_at_writes = out.read_at_writes;
  return coded;
}

class StringSink : public scrsetup::InstalledBytesSink {
 public:
  bool Put(const char* bytes, size_t count) override {
    out.append(bytes, count);
    return true;
  }
  std::string out;
};

TEST(PayloadCoder, SameBytesWhateverTheThreadsAndTheDecoderGivesThemBack) {
  // The payload is six blocks, the last of them partial. Two threads code it in batches of 2, 2
  // and 2 blocks, three threads in batches of 3 and 3, and eight threads are capped at six, giving
  // one batch.
  const std::string bytes = Payload(5 * kTestBlock + 1234);
  const Coded one = Code(bytes, 1);
  ASSERT_EQ(one.result.status, CodingStatus::kOk);
  EXPECT_EQ(one.result.stored_size, static_cast<int64_t>(one.stored.size()));
  EXPECT_EQ(one.result.coding.method, scrsetup::PayloadMethod::kLzmaBlocks);
  EXPECT_EQ(one.result.coding.installed_size, bytes.size());
  EXPECT_EQ(one.result.coding.installed_crc, scrsetup::Crc32(0, bytes.data(), bytes.size()));
  EXPECT_LT(one.stored.size(), bytes.size() / 2);
  for (unsigned threads : {2u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    EXPECT_TRUE(Code(bytes, threads).stored == one.stored);
  }
  scrsetup::PayloadDecoder decoder(one.result.coding);
  StringSink sink;
  ASSERT_EQ(decoder.Feed(one.stored.data(), one.stored.size(), sink), scrsetup::DecodeStatus::kOk);
  ASSERT_EQ(decoder.Finish(sink), scrsetup::DecodeStatus::kOk);
  EXPECT_TRUE(sink.out == bytes);
}

// Streaming: the coded blocks are written while most of the input is still
// unread, and no read asks for more than the 8 MiB window and a batch.
TEST(PayloadCoder, WritesAsItReadsInBoundedBatches) {
  const std::string bytes = Payload(12 * kTestBlock);
  MemoryFile input(bytes);
  const Coded coded = Code(bytes, 2, &input);
  ASSERT_EQ(coded.result.status, CodingStatus::kOk);
  // With two threads each read is one batch of two blocks; the kept window is moved in memory,
  // never read again.
  EXPECT_LE(input.largest_read, 2 * int64_t{kTestBlock});
  ASSERT_GE(input.read_at_writes.size(), 3u);
  // The header, then the first batch's blocks after only that batch was read.
  EXPECT_EQ(input.read_at_writes[0], 0);
  // The first block write comes after exactly the first batch of two blocks had been read.
  EXPECT_EQ(input.read_at_writes[1], 2 * int64_t{kTestBlock});
  EXPECT_EQ(input.read_at_writes.back(), static_cast<int64_t>(bytes.size()));
}

TEST(PayloadCoder, AnInputThatEndsEarlyIsAReadFailure) {
  const std::string bytes = Payload(3 * kTestBlock);
  // One byte short means the last one-block batch gets only 65535 bytes, then a read of 0.
  MemoryFile input(bytes.substr(0, bytes.size() - 1));
  MemoryFile out;
  EXPECT_EQ(CodePayloadInBlocks(input, static_cast<int64_t>(bytes.size()), out, 2, {}, kTestBlock)
                .status,
            CodingStatus::kReadFailed);
}

}  // namespace
}  // namespace saverpack
