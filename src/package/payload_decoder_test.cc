/*
 * Tests PayloadDecoder against payloads made by the encoder, feeding stored bytes in chunks from
 * one byte up to more than the whole payload, so headers and coded bytes are split at many points.
 * StringSink collects installed bytes and can refuse them past a limit. The Decode helper feeds
 * chunks, stops at the first status other than kOk, and otherwise calls Finish. Cases cover single
 * LZMA streams, blocks sharing one window, stored payloads, a refusing sink and many kinds of
 * damage, each damaged case expected to end in kDamaged without passing InstalledSize.
 */
#include "package/payload_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "package/crc32.h"
#include "package/little_endian.h"
#include "package/payload_encoder.h"

namespace scrsetup {
namespace {

class StringSink : public InstalledBytesSink {
 public:
  bool Put(const char* bytes, size_t count) override {
    // A call is refused whole when it would take out past refuse_after, so out never exceeds that
    // limit, and npos means it never refuses. For example, with 900 bytes held and a limit of
    // 1000, a call of 200 is refused.
    if (out.size() + count > refuse_after) return false;
    out.append(bytes, count);
    return true;
  }
  std::string out;
  size_t refuse_after = std::string::npos;
};

// Some text and some random bytes, as a screensaver holds code and pictures.
std::string MixedBytes(size_t size, uint32_t seed = 7) {
  // Seeded, so the same size and seed give the same bytes on every run.
  std::mt19937 random(seed);
  std::string bytes;
  while (bytes.size() < size) {
    bytes += "The screensaver draws the aurora over the hills, frame by frame. ";
    for (int i = 0; i < 40; ++i) bytes += static_cast<char>(random() & 0xFF);
  }
  // Cuts the last sentence or random run so the result is exactly size bytes.
  bytes.resize(size);
  return bytes;
}

struct Decoded {
  DecodeStatus status;
  std::string out;
};

// Feeds `stored` in chunks of `chunk` bytes, then finishes.
Decoded Decode(const PayloadCoding& coding, std::string_view stored, size_t chunk,
               size_t refuse_after = std::string::npos) {
  PayloadDecoder decoder(coding);
  StringSink sink;
  sink.refuse_after = refuse_after;
  for (size_t at = 0; at < stored.size(); at += chunk) {
    // substr clips the final part, which may be shorter than chunk.
    const std::string_view part = stored.substr(at, chunk);
    const DecodeStatus status = decoder.Feed(part.data(), part.size(), sink);
    // Finish is not called after a failure, since the decoder takes nothing more after one.
    if (status != DecodeStatus::kOk) return {status, sink.out};
  }
  const DecodeStatus status = decoder.Finish(sink);
  // Whatever Finish returns, the count the decoder reports must equal what the sink received.
  EXPECT_EQ(decoder.installed(), sink.out.size());
  return {status, sink.out};
}

TEST(PayloadDecoder, DecodesWhatTheEncoderMadeInAnyChunking) {
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t dictionary;
  } cases[] = {
      {"empty", "", kMaxLzmaDictionary},
      {"one byte", "x", kMaxLzmaDictionary},
      {"mixed, window the whole payload", MixedBytes(300000), kMaxLzmaDictionary},
      // A window smaller than the payload: the decoder wraps around it.
      {"mixed, 4 KiB window", MixedBytes(300000, 9), 1u << 12},
      {"all zero", std::string(1 << 20, '\0'), 1u << 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodedPayload encoded = EncodeLzmaPayload(c.bytes, c.dictionary).value();
    EXPECT_EQ(encoded.coding.method, PayloadMethod::kLzma);
    EXPECT_EQ(encoded.coding.installed_size, c.bytes.size());
    EXPECT_EQ(encoded.coding.installed_crc, Crc32(0, c.bytes.data(), c.bytes.size()));
    // Chunks of 1 and 7 split the 5-byte header and the coded bytes at many points, while the last
    // size feeds the whole stream in one call.
    for (size_t chunk : {size_t{1}, size_t{7}, size_t{100001}, encoded.stored.size() + 1}) {
      SCOPED_TRACE(chunk);
      const Decoded decoded = Decode(encoded.coding, encoded.stored, chunk);
      EXPECT_EQ(decoded.status, DecodeStatus::kOk);
      EXPECT_TRUE(decoded.out == c.bytes);
    }
  }
}

TEST(PayloadDecoder, CodesTheSameBytesEveryTimeAndShrinksText) {
  const std::string text = MixedBytes(200000);
  const EncodedPayload first = EncodeLzmaPayload(text).value();
  // Encoding the same input twice must give identical stored bytes.
  EXPECT_EQ(first.stored, EncodeLzmaPayload(text).value().stored);
  // The mixed input must shrink below three quarters of its size.
  EXPECT_LT(first.stored.size(), text.size() * 3 / 4);
  // Properties 0x5d (lc 3, lp 0, pb 2); the dictionary the payload's size,
  // rounded up to 2^n or 3 * 2^n: 256 KiB.
  EXPECT_EQ(first.stored.substr(0, 5), std::string("\x5d\x00\x00\x04\x00", 5));
}

// Whatever is wrong with the stream or the facts, the result is a damaged
// package, and no byte past InstalledSize reaches the sink.
TEST(PayloadDecoder, DamageOfEveryKindIsReportedAsDamaged) {
  const std::string bytes = MixedBytes(150000);
  const EncodedPayload good = EncodeLzmaPayload(bytes).value();
  const PayloadCoding facts = good.coding;
  auto with = [&](const std::function<void(PayloadCoding&)>& change) {
    PayloadCoding changed = facts;
    change(changed);
    return changed;
  };
  std::string flipped = good.stored;
  // Flips one bit in the middle of the coded bytes.
  flipped[flipped.size() / 2] ^= 0x20;
  std::string wide_literals = good.stored;
  // lc + lp is 5 here, above kMaxLzmaLiteralBits of 4, so Start rejects the header.
  wide_literals[0] = static_cast<char>((2 * 5 + 2) * 9 + 3);  // lc 3, lp 2
  std::string huge_window = good.stored;
  // With InstalledSize 1 << 28, the window min(256 MiB, 256 MiB) exceeds the 8 MiB of
  // kMaxLzmaDictionary and Start fails. With the real 150000-byte size, the same header gets a
  // 150000-byte window and decodes.
  huge_window.replace(1, 4, std::string("\x00\x00\x00\x10", 4));  // 256 MiB
  struct Case {
    const char* name;
    PayloadCoding coding;
    std::string stored;
  } cases[] = {
      {"cut short by one byte", facts, good.stored.substr(0, good.stored.size() - 1)},
      {"cut to half", facts, good.stored.substr(0, good.stored.size() / 2)},
      {"only the header", facts, good.stored.substr(0, kLzmaHeaderSize)},
      {"part of the header", facts, good.stored.substr(0, 3)},
      {"nothing", facts, ""},
      {"a byte after the stream", facts, good.stored + "x"},
      {"a flipped byte", facts, flipped},
      {"the field says one byte more", with([](PayloadCoding& c) { ++c.installed_size; }),
       good.stored},
      {"the field says one byte less", with([](PayloadCoding& c) { --c.installed_size; }),
       good.stored},
      {"the field says nothing", with([](PayloadCoding& c) { c.installed_size = 0; }), good.stored},
      {"a wrong CRC", with([](PayloadCoding& c) { c.installed_crc ^= 1; }), good.stored},
      {"lc + lp above 4", facts, wide_literals},
      {"a 256 MiB window for a 256 MiB payload",
       with([](PayloadCoding& c) { c.installed_size = 1u << 28; }), huge_window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t chunk : {size_t{1}, size_t{100001}}) {
      const Decoded decoded = Decode(c.coding, c.stored, chunk);
      EXPECT_EQ(decoded.status, DecodeStatus::kDamaged);
      // Even for damaged input the sink never gets more than InstalledSize bytes.
      EXPECT_LE(decoded.out.size(), c.coding.installed_size);
    }
  }
  // A large dictionary with a small payload needs only the payload's room.
  EXPECT_EQ(Decode(facts, huge_window, 4096).status, DecodeStatus::kOk);
}

TEST(PayloadDecoder, AFailedWriteStopsTheDecoding) {
  const EncodedPayload encoded = EncodeLzmaPayload(MixedBytes(50000)).value();
  // The sink refuses once it would pass 1000 bytes, so decoding must end in kStopped with at most
  // 1000 bytes out.
  const Decoded decoded = Decode(encoded.coding, encoded.stored, 100001, 1000);
  EXPECT_EQ(decoded.status, DecodeStatus::kStopped);
  EXPECT_LE(decoded.out.size(), 1000u);
}

// A payload in blocks of `block` bytes, each coded knowing the bytes before
// it (at most `window`), as saverpack's coder lays them out.
std::string InBlocks(const std::string& bytes, size_t block, size_t window = kMaxLzmaDictionary) {
  // One 5-byte header carries the total size; each block then appends its own 8-byte header and
  // coded bytes to stored.
  std::string stored = LzmaPayloadHeader(static_cast<int64_t>(bytes.size()));
  for (size_t at = 0; at < bytes.size(); at += block) {
    // Up to `window` bytes preceding the block serve as context. With blocks of 20000 and a window
    // of 4096, the block at 60000 sees the 4096 bytes before it, and the first block sees none.
    const size_t before = std::min(at, window);
    EXPECT_TRUE(EncodeLzmaBlock(bytes.data() + at - before, before,
                                std::min(block, bytes.size() - at),
                                static_cast<int64_t>(bytes.size()), stored));
  }
  return stored;
}

PayloadCoding BlocksCoding(const std::string& bytes) {
  // Block method, the total size, and the CRC-32 over all the bytes.
  return {PayloadMethod::kLzmaBlocks, bytes.size(), Crc32(0, bytes.data(), bytes.size())};
}

// Each block of a repeated piece refers back into the blocks before it:
// decoding keeps the window across blocks, and only the coder starts anew.
TEST(PayloadDecoder, DecodesBlocksOneAfterAnotherInOneWindow) {
  const std::string piece = MixedBytes(40000, 3);
  std::string bytes;
  for (int i = 0; i < 6; ++i) bytes += piece;
  // 6 * 40000 + 4 = 240004 bytes, so with 20000-byte blocks there are 12 full blocks and a 13th
  // holding just the four tail bytes.
  bytes += "tail";
  const std::string stored = InBlocks(bytes, 20000);
  // The repeats are found across blocks: far less than one piece coded alone.
  EXPECT_LT(stored.size(), EncodeLzmaPayload(piece).value().stored.size() * 2);
  // A chunk of 13 cuts the 8-byte block headers and the coded bytes at shifting places.
  for (size_t chunk : {size_t{1}, size_t{13}, size_t{100001}}) {
    SCOPED_TRACE(chunk);
    const Decoded decoded = Decode(BlocksCoding(bytes), stored, chunk);
    EXPECT_EQ(decoded.status, DecodeStatus::kOk);
    EXPECT_TRUE(decoded.out == bytes);
  }
  // A window smaller than the bytes before a block is all a block knows.
  const std::string small = InBlocks(bytes, 20000, 1u << 12);
  EXPECT_TRUE(Decode(BlocksCoding(bytes), small, 4096).out == bytes);
}

TEST(PayloadDecoder, DamagedBlocksAreReportedAsDamaged) {
  const std::string bytes = MixedBytes(60000, 5);
  const std::string good = InBlocks(bytes, 20000);
  // The first block header follows the 5-byte stream header directly.
  const size_t first_block = kLzmaHeaderSize;
  auto with_field = [&](size_t offset, uint32_t value) {
    std::string changed = good;
    StoreLittleEndian(changed.data() + offset, value);
    return changed;
  };
  // The first block's StoredSize, changed by one in each direction in the cases below.
  const uint32_t first_stored = LoadLittleEndian<uint32_t>(good.data() + first_block + 4);
  struct Case {
    const char* name;
    std::string stored;
  } cases[] = {
      {"no block", good.substr(0, kLzmaHeaderSize)},
      {"cut in a block header", good.substr(0, kLzmaHeaderSize + 5)},
      {"cut in the last block", good.substr(0, good.size() - 1)},
      {"a byte after the last block", good + "x"},
      {"an empty block", with_field(first_block, 0)},
      {"a block larger than what is left", with_field(first_block, 60001)},
      {"a block one byte smaller", with_field(first_block, 19999)},
      {"a block's coded bytes one shorter", with_field(first_block + 4, first_stored - 1)},
      {"a block's coded bytes one longer", with_field(first_block + 4, first_stored + 1)},
  };
  // Cutting at kLzmaHeaderSize + 5 leaves 5 of 8 block header bytes pending at Finish.
  // TakeBlockHeader rejects an InstalledSize of 0, or of 60001, which is more than the 60000 left.
  // The off-by-one sizes leave a block that does not end where its header says.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t chunk : {size_t{1}, size_t{100001}}) {
      const Decoded decoded = Decode(BlocksCoding(bytes), c.stored, chunk);
      EXPECT_EQ(decoded.status, DecodeStatus::kDamaged);
      EXPECT_LE(decoded.out.size(), bytes.size());
    }
  }
}

TEST(PayloadDecoder, AStoredPayloadPassesUnchanged) {
  const std::string bytes = MixedBytes(10000);
  // 333 does not divide 10000: thirty full chunks are followed by a last one of 10 bytes.
  const Decoded decoded = Decode(PayloadCoding{}, bytes, 333);
  EXPECT_EQ(decoded.status, DecodeStatus::kOk);
  EXPECT_TRUE(decoded.out == bytes);
}

}  // namespace
}  // namespace scrsetup
