// An LZMA payload on arbitrary bytes, through the routine the stub installs
// it with. The input is
//   uint8 flags   bits 1-7: chunk size - 1 for the direct decoding; bit 0:
//                 the check block's InstalledCrc is made wrong
//   uint32        InstalledSize (taken modulo 1 MiB)
//   ...           the stored payload
// The payload is decoded once directly, in small chunks, to learn what it
// decodes to; then a package carrying it with the matching Payload field
// is installed silently on the fake machine. What installs must be exactly
// those bytes; a payload that does not decode as described must end as a
// damaged package that leaves no screensaver behind.
#include <gtest/gtest.h>

#include "fake/package_builder.h"
#include "fake/wizard_run.h"
#include "fuzz/fuzz_support.h"
#include "package/crc32.h"
#include "package/payload_decoder.h"

using scrsetup::testing::FakeMachine;
using scrsetup::testing::PackageBuilder;
using scrsetup::testing::WizardRun;

namespace {

class StringSink : public scrsetup::InstalledBytesSink {
 public:
  bool Put(const char* bytes, size_t count) override {
    out.append(bytes, count);
    return true;
  }
  std::string out;
};

// Decodes `stored` in chunks of `chunk` bytes.
scrsetup::DecodeStatus DecodeDirectly(const scrsetup::PayloadCoding& coding,
                                      std::string_view stored, size_t chunk, std::string& out) {
  scrsetup::PayloadDecoder decoder(coding);
  StringSink sink;
  scrsetup::DecodeStatus status = scrsetup::DecodeStatus::kOk;
  for (size_t at = 0; at < stored.size() && status == scrsetup::DecodeStatus::kOk; at += chunk) {
    const std::string_view part = stored.substr(at, chunk);
    status = decoder.Feed(part.data(), part.size(), sink);
  }
  if (status == scrsetup::DecodeStatus::kOk) status = decoder.Finish(sink);
  FUZZ_CHECK(sink.out.size() <= coding.installed_size);
  FUZZ_CHECK(decoder.installed() == sink.out.size());
  out = std::move(sink.out);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  GTEST_FLAG_SET(throw_on_failure, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const bool wrong_crc = (data[0] & 1) != 0;
  const size_t chunk = 1 + (data[0] >> 1);
  const uint32_t installed_size =
      (data[1] | (data[2] << 8) | (data[3] << 16) | (uint32_t{data[4]} << 24)) % (1u << 20);
  const std::string stored = scrsetup::fuzz::Bytes(data + 5, size - 5);

  // The top bit of the size's last byte (past the 1 MiB bound) picks blocks.
  const scrsetup::PayloadMethod method =
      (data[4] & 0x80) != 0 ? scrsetup::PayloadMethod::kLzmaBlocks : scrsetup::PayloadMethod::kLzma;
  scrsetup::PayloadCoding coding{method, installed_size, 0};
  std::string decoded;
  (void)DecodeDirectly(coding, stored, chunk, decoded);
  coding.installed_crc = scrsetup::Crc32(0, decoded.data(), decoded.size());
  const bool decodes = DecodeDirectly(coding, stored, chunk, decoded) == scrsetup::DecodeStatus::kOk;
  FUZZ_CHECK(!decodes || decoded.size() == installed_size);
  if (wrong_crc) coding.installed_crc ^= 0x80000000u;

  PackageBuilder package;
  package.payload = stored;
  package.coding = coding;
  FakeMachine machine;
  WizardRun run(machine, package.CheckedBytes(), "setup.exe -silent C:\\S");
  FUZZ_CHECK(machine.app.terminated);
  if (decodes && !wrong_crc) {
    FUZZ_CHECK(run.setup().exit_code() == scrsetup::kExitOk);
    FUZZ_CHECK(machine.files.Contents("C:\\S\\Aurora.scr") == decoded);
  } else {
    FUZZ_CHECK(run.setup().exit_code() == scrsetup::kExitPackageUnreadable);
    FUZZ_CHECK(!machine.files.FileExists("C:\\S\\Aurora.scr"));
  }
  return 0;
}
