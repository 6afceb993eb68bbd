// Signing at build time (--sign COMMAND).
//
// COMMAND signs one file in place. It runs through the host's shell (sh -c
// on Linux, cmd /c on Windows) with every "{file}" replaced by the quoted
// path of the file. Before the package is finished, saverpack writes each
// uninstaller the installer can write from it, with the core's own
// WriteUninstallerPackage (uninstaller/uninstallers.h): with the record as
// built and, when the short-name rule (Windows 2000 to systems reporting
// 6.x) changes the screensaver's name, with the record after the rule. It
// has each signed and keeps what signing added in the package's signature
// store (signature_store.h). Last the finished package is signed. A command
// that fails, or that changes more than the checksum, the certificate table
// entry and what follows the file, fails the build.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/setup_record.h"
#include "platform/file_system.h"
#include "saverpack/host/failure.h"
#include "saverpack/uninstaller/uninstallers.h"

namespace saverpack {

// The --sign command, and how long one run of it may take before it is
// ended and the build fails (--sign-timeout). Of its output only the last
// 64 KiB is kept for the failure's message.
struct SignCommand {
  std::string_view line;
  uint32_t timeout_seconds;
};

// Runs COMMAND on the file at `path`; a failure with the command's output
// when it cannot be run or ends with a status other than 0.
std::optional<Failure> RunSignCommand(const SignCommand& command, const std::string& path);

// The signature store for the package in `package` that ends at
// `package_end` (its end signature written): one entry for each of
// `variants`, signed by COMMAND in work files beside `output`.
std::optional<Failure> MakeSignatureStore(const SignCommand& command, scrsetup::File& package,
                                          int64_t package_end,
                                          const std::vector<UninstallerVariant>& variants,
                                          const std::string& output, std::string& store);

// Signs the finished package at `path` in place with COMMAND and checks
// that signing only added a signature.
std::optional<Failure> SignPackage(const SignCommand& command, const std::string& path);

}  // namespace saverpack
