// How `saverpack check` judges one signed part (the package, the installed
// screensaver, the installed uninstaller, its temporary copy): read with
// the core's certificate table reader, verified by osslsigncode.
//
//   unsigned        a warning for the package and the screensaver, which
//                   Smart App Control and SmartScreen block or warn on;
//                   not checked for an uninstaller (signed only with --sign)
//   ECC key         FAILED: Smart App Control accepts RSA signatures only
//   not covering    FAILED: the bytes were changed after signing
//   unreadable      FAILED: a certificate table that cannot be read
//   otherwise       osslsigncode verify's status decides (not checked
//                   without osslsigncode)
#pragma once

#include <optional>
#include <string>

#include "package/authenticode.h"
#include "saverpack/check/check_report.h"

namespace saverpack {

// The warning for an unsigned package or screensaver.
inline constexpr std::string_view kUnsignedAdvice =
    "Smart App Control and SmartScreen block or warn on unsigned programs: sign with --sign";

struct SignedPart {
  std::string what;  // "the package", "the installed screensaver", ...
  bool warn_unsigned = false;
  // Its signature; nullopt when the file could not be read.
  std::optional<scrsetup::ExecutableSignature> signature;
};

// What osslsigncode verify said of it: nullopt when it was not run
// (not installed); otherwise its exit status and where its output went
// ("" when the log is not kept).
struct VerifyOutcome {
  int status = 0;
  std::string log;
};

// The signature of the executable at `path`; nullopt when it cannot be
// read (or `path` is empty: the part was not found).
std::optional<scrsetup::ExecutableSignature> ReadFileSignature(const std::string& path);

// Whether osslsigncode needs to be run for `part`: it carries a signature.
bool NeedsVerifying(const SignedPart& part);

// The check line for `part` in `stage`.
CheckLine JudgeSignature(const std::string& stage, const SignedPart& part,
                         const std::optional<VerifyOutcome>& verified);

}  // namespace saverpack
