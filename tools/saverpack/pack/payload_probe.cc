/*
 * Decides whether LZMA coding a payload pays off by coding a few evenly spread blocks instead of
 * the whole payload. ProbePayload reads settings.samples blocks of settings.sample_size bytes at
 * offsets from SampleOffset, then codes them in parallel tasks run by RunTogether. It adds up
 * their coded sizes in an atomic counter and compares the total with the bytes read. A payload too
 * small to sample is returned as worth coding with nothing sampled, and a failed read or coding
 * returns nullopt.
 */
#include "saverpack/pack/payload_probe.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "package/package_reader.h"
#include "package/payload_encoder.h"
#include "saverpack/host/host_threads.h"

namespace saverpack {
namespace {

// Where sample `index` starts: centred in its stripe.
int64_t SampleOffset(int64_t size, const ProbeSettings& settings, int index) {
  // With size 1,048,576 and 16 samples, index 0 centres at 1 * 1,048,576 / 32 = 32,768 and index
  // 15 at 31 * 1,048,576 / 32 = 1,015,808.
  const int64_t centre = (2 * int64_t{index} + 1) * size / (2 * int64_t{settings.samples});
  // The caller's size guard makes size - sample_size positive, so the clamp range is valid; e.g. a
  // centre of 32,768 with 8,192-byte samples starts at 28,672.
  return std::clamp<int64_t>(centre - settings.sample_size / 2, 0, size - settings.sample_size);
}

}  // namespace

std::optional<ProbeResult> ProbePayload(scrsetup::File& input, int64_t size, unsigned threads,
                                        const ProbeSettings& settings) {
  ProbeResult result;
  // At or below twice the sampled bytes (2 * 64 KiB * 32 = 4 MiB by default), the default result
  // is returned: worth_coding true, sampled 0. Above it, each stripe is more than twice a sample
  // wide.
  if (size <= 2 * settings.sample_size * settings.samples) return result;
  std::vector<std::string> samples;
  for (int i = 0; i < settings.samples; ++i) {
    std::optional<std::string> sample =
        scrsetup::ReadBlock(input, SampleOffset(size, settings, i), settings.sample_size);
    // One failed read fails the whole probe rather than giving a partial result.
    if (!sample) return std::nullopt;
    result.sampled += settings.sample_size;
    samples.push_back(std::move(*sample));
  }
  // Each thread codes every threads-th sample; the sum does not depend on
  // which thread coded which.
  threads = std::clamp<unsigned>(threads, 1, static_cast<unsigned>(samples.size()));
  std::atomic<int64_t> coded{0};
  std::atomic<bool> failed{false};
  std::vector<std::function<void()>> tasks;
  for (unsigned t = 0; t < threads; ++t) {
    tasks.emplace_back([&, t] {
      // With 2 threads, task 0 codes samples 0, 2, 4… and task 1 codes 1, 3, 5….
      for (size_t i = t; i < samples.size(); i += threads) {
        auto encoded = scrsetup::EncodeLzmaPayload(
            samples[i], static_cast<uint32_t>(settings.sample_size));
        if (!encoded) {
          // Only this task stops; the others run on, and their sum is then discarded.
          failed = true;
          return;
        }
        // The header is left out so that only coded data is set against the raw sample bytes.
        coded += static_cast<int64_t>(encoded->stored.size() - scrsetup::kLzmaHeaderSize);
      }
    });
  }
  RunTogether(tasks);
  // failed and coded are read only once RunTogether has returned.
  if (failed) return std::nullopt;
  result.coded = coded;
  // Saves at least 0.5 %: coded <= 99.5 % of sampled.
  result.worth_coding = result.coded * 1000 <= result.sampled * 995;
  return result;
}

}  // namespace saverpack
