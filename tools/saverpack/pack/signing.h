// Signing at build time (--sign COMMAND).
//
// COMMAND signs one file in place. It runs through the host's shell (sh -c
// on Linux, cmd /c on Windows) with every "{file}" replaced by the quoted
// path of the file. Before packing, saverpack signs a copy of the
// screensaver (never the file itself; --sign-screensaver no leaves it as
// it is, and so does a signature it carries already) and packs the signed
// copy. Before the package is finished, saverpack writes each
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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/setup_record.h"
#include "platform/file_system.h"
#include "saverpack/host/failure.h"
#include "saverpack/host/interrupt_cleanup.h"
#include "saverpack/uninstaller/uninstallers.h"

namespace saverpack {

// The --sign command, and how long one run of it may take before it is
// ended and the build fails (--sign-timeout). Of its output only the last
// 64 KiB is kept for the failure's message.
struct SignCommand {
  std::string_view line;
  uint32_t timeout_seconds;
};

// A work file beside the output, removed with the object (and by a signal
// or Ctrl-C, interrupt_cleanup.h). Its name ends in ".exe", so a signing
// tool that goes by the name takes it for a program.
class WorkFile {
 public:
  explicit WorkFile(std::string path);
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  ~WorkFile();

  // Creates OUTPUT.signN.exe, N from 0 to 99, holding `bytes`.
  static std::optional<Failure> Create(const std::string& output, std::string_view bytes,
                                       std::unique_ptr<WorkFile>& made);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  RemovedOnInterrupt removed_on_interrupt_;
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

// The screensaver at `screensaver` as it goes into the package: a signed
// copy in a work file beside `output`, in `copy`, checked to differ from
// the file only by what signing adds. `copy` stays empty when the file
// already carries a signature, which a line in `notes` then says. A
// failure when it is no Windows program.
std::optional<Failure> SignScreensaver(const SignCommand& command, const std::string& screensaver,
                                       const std::string& output, std::unique_ptr<WorkFile>& copy,
                                       std::vector<std::string>* notes);

}  // namespace saverpack
