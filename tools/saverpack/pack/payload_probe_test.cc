/*
 * Checks ProbePayload against coding the whole payload. The main test writes 1 MiB files of random
 * bytes, repeating text and mixes of the two, probes each with small samples, and requires the
 * probe's decision to match whether whole-payload LZMA saves 1 %. Two further tests cover the
 * small-payload shortcut and a file shorter than the size it is probed with.
 */
#include "saverpack/pack/payload_probe.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "package/payload_encoder.h"
#include "saverpack/host/host_file.h"
#include "saverpack/test_support.h"

namespace saverpack {
namespace {

// Seeded, so each case gets the same bytes on every run; each byte keeps the low 8 bits of a
// 32-bit draw.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Numbered lines that repeat almost exactly, so they compress well; resize cuts the last line so
// the text is exactly `size` bytes.
std::string Text(size_t size) {
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    text += "Line " + std::to_string(line) + ": the aurora moves slowly over the hills.\n";
  }
  text.resize(size);
  return text;
}

// Small samples, so the whole-payload coding the test compares with is quick.
constexpr ProbeSettings kSettings{.sample_size = 8 << 10, .samples = 16};

struct ProbeCase {
  const char* name;
  std::string bytes;
  bool worth;
};

// The decision against what coding the whole payload saves: never stored
// when the whole would have saved 1 %, random at the start included.
TEST(PayloadProbe, TellsIncompressiblePayloadsAndNeverMissesOneThatSaves) {
  // 1 MiB is well above the 2 * 8 KiB * 16 = 262,144-byte threshold, so every case is sampled.
  const size_t size = 1 << 20;
  // In the 3 % case the text is 1,048,576 - 1,017,118 = 31,458 bytes. The last sample spans
  // 1,011,712 to 1,019,904, so 2,786 of its bytes are text, and that is enough to tip the
  // decision.
  const ProbeCase cases[] = {
      {"random", RandomBytes(size, 1), false},
      {"random, then text", RandomBytes(size * 3 / 4, 2) + Text(size / 4), true},
      {"random, then 3 % text", RandomBytes(size * 97 / 100, 3) + Text(size - size * 97 / 100),
       true},
      {"text, then random", Text(size / 2) + RandomBytes(size / 2, 4), true},
      {"text", Text(size), true},
  };
  testing::TempFolder folder;
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Path("payload");
    testing::WriteFile(path, c.bytes);
    auto file = OpenForReading(path);
    ASSERT_TRUE(file);
    const std::optional<ProbeResult> probe =
        ProbePayload(*file, static_cast<int64_t>(c.bytes.size()), 2, kSettings);
    ASSERT_TRUE(probe);
    // Every case is sampled, so 16 * 8,192 = 131,072 bytes each time.
    EXPECT_EQ(probe->sampled, kSettings.sample_size * kSettings.samples);
    EXPECT_EQ(probe->worth_coding, c.worth);
    const size_t whole = scrsetup::EncodeLzmaPayload(c.bytes).value().stored.size();
    // The 1 % rule in integers: the whole must code to at most 99 % of its size.
    const bool whole_saves = whole * 100 <= c.bytes.size() * 99;
    EXPECT_EQ(whole_saves, c.worth) << "the whole codes to " << whole;
  }
}

TEST(PayloadProbe, SmallPayloadsAreCodedWhole) {
  testing::TempFolder folder;
  // Exactly at the threshold, and ProbePayload's <= skips sampling there, so even random bytes are
  // called worth coding.
  const std::string bytes = RandomBytes(2 * kSettings.sample_size * kSettings.samples, 5);
  const std::string path = folder.Path("small");
  testing::WriteFile(path, bytes);
  auto file = OpenForReading(path);
  const std::optional<ProbeResult> probe =
      ProbePayload(*file, static_cast<int64_t>(bytes.size()), 1, kSettings);
  ASSERT_TRUE(probe);
  EXPECT_TRUE(probe->worth_coding);
  EXPECT_EQ(probe->sampled, 0);
}

TEST(PayloadProbe, AFileShorterThanItsSizeFails) {
  testing::TempFolder folder;
  const std::string path = folder.Path("short");
  testing::WriteFile(path, Text(100000));
  auto file = OpenForReading(path);
  // The file holds 100,000 bytes but the probe is told 1 MiB. The second sample already spans
  // 94,208 to 102,400, past the end, so the read fails.
  EXPECT_FALSE(ProbePayload(*file, 1 << 20, 2, kSettings));
}

}  // namespace
}  // namespace saverpack
