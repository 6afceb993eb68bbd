// The Authenticode signatures a setup package holds, as inspect reports
// them: the package's own, the screensaver's, and each one the signature
// store keeps for an uninstaller. Each is unsigned, or its signer's
// subject, digest algorithm and kind of key read from its certificate
// table (package/authenticode.h); for an executable, also whether the
// signature covers its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "package/authenticode.h"
#include "package/check_block.h"
#include "platform/file_system.h"

namespace saverpack {

struct SignatureReport {
  scrsetup::ExecutableSignature read;

  // "unsigned", "signed by CN=Aurora Makers (SHA-256, RSA)", or why the table
  // cannot be read; for an executable, whether it covers its bytes.
  std::string Text() const;
  // Why the signature does not cover the bytes; nullopt when it does or
  // there is none.
  std::optional<std::string> CoverageProblem() const;
};

// The signature of the executable in `length` bytes of `file` from
// `begin`; nullopt when they cannot be read.
std::optional<SignatureReport> ReadSignatureReport(scrsetup::File& file, int64_t begin,
                                                   int64_t length);

// The signature of the screensaver stored with `coding` in `stored_length`
// bytes of `file` from `begin`, decoded as the installer decodes it;
// nullopt when it cannot be read or decoded.
std::optional<SignatureReport> ReadScreensaverSignature(scrsetup::File& file, int64_t begin,
                                                        int64_t stored_length,
                                                        const scrsetup::PayloadCoding& coding);

// The signature a stored certificate table holds (no bytes to cover).
SignatureReport TableSignatureReport(std::string_view table);

}  // namespace saverpack
