// Whether LZMA is worth trying on a screensaver, told in seconds from
// samples rather than by coding it whole: the pictures and video a large
// screensaver carries are already compressed, and coding them at the
// payload's settings takes as long as text.
//
// The samples lie evenly over the payload, one in the middle of each of
// `samples` equal stripes, so data that compresses anywhere in a stretch
// longer than a stripe shows in one. Each sample is coded alone, with no
// bytes before it: it saves less than it would inside the payload, never
// more, so the rule errs towards coding. The payload is worth coding when
// its samples together save at least 0.5 %, half the 1 % a package needs
// (the final check, package_builder.h, is made on the whole payload).
// A payload of at most twice the samples' bytes is always worth coding
// (coding it whole costs little more than sampling it).
//
// What the samples cannot see: redundancy only between bytes further
// apart than a sample (a picture repeated later in the file) in a payload
// whose samples show none. Such a payload is stored as it is.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/file_system.h"

namespace saverpack {

struct ProbeSettings {
  int64_t sample_size = int64_t{64} << 10;
  int samples = 32;
};

// What the samples of a payload gave.
struct ProbeResult {
  bool worth_coding = true;
  int64_t sampled = 0;  // bytes coded as samples (0: none, coded whole)
  int64_t coded = 0;    // what they were coded to, without headers
};

// Probes the `size` bytes of `input` (read by offset, so its position is
// left anywhere), coding samples on up to `threads` threads. nullopt when
// a read fails or memory lacks.
[[nodiscard]] std::optional<ProbeResult> ProbePayload(scrsetup::File& input, int64_t size,
                                                      unsigned threads,
                                                      const ProbeSettings& settings = {});

}  // namespace saverpack
