// lzma_decode_bench FILE.scr STREAM.lzma: codes FILE as saverpack does,
// writes the stream in the classic .lzma layout (properties, dictionary,
// the 8-byte size, the coded bytes) to STREAM.lzma for "xz -d" to decode
// the same bytes, then decodes it in the installer's chunks of 100001
// bytes with PayloadDecoder (as built for this host: -O2, not the stubs'
// size-optimised form), best of 5. Prints the sizes and the times.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "package/payload_decoder.h"
#include "package/payload_encoder.h"

namespace {

class Discard : public scrsetup::InstalledBytesSink {
 public:
  bool Put(const char*, size_t) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lzma_decode_bench FILE STREAM.lzma\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const auto coded_at = std::chrono::steady_clock::now();
  const auto encoded = scrsetup::EncodeLzmaPayload(bytes);
  const std::chrono::duration<double> coding = std::chrono::steady_clock::now() - coded_at;
  if (!encoded) return 1;
  std::string classic = encoded->stored.substr(0, scrsetup::kLzmaHeaderSize);
  for (int shift = 0; shift < 64; shift += 8) classic += static_cast<char>(uint64_t{bytes.size()} >> shift);
  classic += encoded->stored.substr(scrsetup::kLzmaHeaderSize);
  std::ofstream(argv[2], std::ios::binary) << classic;

  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    scrsetup::PayloadDecoder decoder(encoded->coding);
    Discard sink;
    const std::string& stored = encoded->stored;
    for (size_t at = 0; at < stored.size(); at += 100001) {
      const std::string part = stored.substr(at, 100001);
      if (decoder.Feed(part.data(), part.size(), sink) != scrsetup::DecodeStatus::kOk) return 1;
    }
    if (decoder.Finish(sink) != scrsetup::DecodeStatus::kOk) return 1;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  std::printf("installed %zu bytes, stored %zu bytes (%.1f %%), coded in %.2f s\n", bytes.size(),
              encoded->stored.size(), 100.0 * encoded->stored.size() / bytes.size(), coding.count());
  std::printf("PayloadDecoder: %.3f s (%.0f MiB/s of installed bytes)\n", best,
              bytes.size() / best / (1 << 20));
  return 0;
}
