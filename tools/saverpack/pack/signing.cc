/*
 * Signs files by running a user-given shell command on a work copy. Each copy is written to a new
 * file beside the output, the command runs with {file} replaced by that file's quoted path, and
 * the result is read back. TakeSignature then has to find that the command only added a signature.
 * MakeSignatureStore does this for each uninstaller variant and encodes their signatures,
 * SignPackage replaces the package with its signed form, and SignScreensaver hands the signed copy
 * back. A WorkFile removes its file when it is destroyed.
 */
#include "saverpack/pack/signing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "lang/text.h"
#include "package/package_reader.h"
#include "package/little_endian.h"
#include "package/pe_header.h"
#include "package/signature_store.h"
#include "package/signed_file.h"
#include "saverpack/host/host_file.h"
#include "saverpack/host/host_program.h"
#include "saverpack/host/interrupt_cleanup.h"
#include "saverpack/pack/build_options.h"
#include "saverpack/uninstaller/uninstallers.h"

namespace saverpack {
namespace {

// "--sign: ", the start of each of its messages.
std::string SignError() { return std::string(OptionName(BuildOptionId::kSign)) + ": "; }

using scrsetup::StoredSignature;

// The most a file to sign may hold: signing is checked with the file and
// its signed form in memory.
constexpr int64_t kMaxSignedFileSize = int64_t{512} << 20;

// Reads a whole file into bytes, refusing more than kMaxSignedFileSize because the original and
// the signed form are both held in memory.
std::optional<Failure> ReadWholeFile(const std::string& path, std::string& bytes) {
  std::unique_ptr<StdioFile> file = OpenForReading(path);
  // -1 stands for a file that would not open, so that case and a failed Size call share one check.
  const int64_t size = file ? file->Size() : -1;
  if (size < 0 || size > kMaxSignedFileSize) {
    // A file that is too large is reported with its limit; any other case gets the system error
    // text.
    return BadInput(SignError() + "cannot read " + Quoted(path) +
                    (size > kMaxSignedFileSize ? ": it holds more than 512 MiB"
                                               : ": " + SystemErrorText()));
  }
  // The buffer is sized first, then filled in one exact read from offset 0.
  bytes.assign(static_cast<size_t>(size), '\0');
  if (!scrsetup::ReadExactly(*file, 0, bytes.data(), size)) {
    return BadInput(SignError() + "cannot read " + Quoted(path) + ": " + SystemErrorText());
  }
  return std::nullopt;
}

// Signs `bytes` in `work`, a new work file, and takes what signing added;
// `signed_bytes` keeps the signed file, which the entry's table views.
std::optional<Failure> SignBytes(const SignCommand& command, std::string_view bytes,
                                 const std::string& output, std::string_view what,
                                 std::unique_ptr<WorkFile>& work, std::string& signed_bytes,
                                 StoredSignature& signature) {
  // Each step returns at its first failure. work is already set by then, so the caller's WorkFile
  // still removes the file.
  if (auto failure = WorkFile::Create(output, bytes, work)) return failure;
  if (auto failure = RunSignCommand(command, work->path())) return failure;
  if (auto failure = ReadWholeFile(work->path(), signed_bytes)) return failure;
  std::string problem;
  // Compares the bytes before and after signing; problem is filled with the reason when anything
  // besides a signature changed.
  std::optional<StoredSignature> taken = scrsetup::TakeSignature(bytes, signed_bytes, &problem);
  if (!taken) {
    return BadInput(SignError() + "signing " + std::string(what) + " did more than add a signature: " +
                    problem);
  }
  signature = *taken;
  return std::nullopt;
}

}  // namespace

WorkFile::WorkFile(std::string path) : path_(std::move(path)), removed_on_interrupt_(path_) {}

WorkFile::~WorkFile() {
  // An empty path means there is no file to remove.
  if (!path_.empty()) RemoveFile(path_);
}

std::optional<Failure> WorkFile::Create(const std::string& output, std::string_view bytes,
                                        std::unique_ptr<WorkFile>& made) {
  // Tries OUTPUT.sign0.exe through OUTPUT.sign99.exe, skipping names that already exist. Any other
  // error ends the attempts at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = output + ".sign" + std::to_string(attempt) + ".exe";
    std::unique_ptr<StdioFile> file = CreateNewFile(path);
    if (!file) {
      if (errno == EEXIST) continue;
      break;
    }
    // Set before writing, so a file that fails to write is still owned and later removed.
    made = std::make_unique<WorkFile>(path);
    const auto size = static_cast<int64_t>(bytes.size());
    // A short write and a failed close both end in the failure below.
    if (file->Write(bytes.data(), size) != size || !file->Close()) break;
    return std::nullopt;
  }
  // Reached after 100 taken names or any other error; the text comes from the last errno.
  return BadInput(SignError() + "cannot write a file to sign beside " + Quoted(output) + ": " +
                  SystemErrorText());
}

std::optional<Failure> RunSignCommand(const SignCommand& command, const std::string& path) {
  // Every {file} in the command line becomes the shell-quoted work path.
  const std::string line = scrsetup::ReplaceAll(command.line, "{file}", ShellQuoted(path));
  std::string output;
  // 0 is success; kCommandTimedOut means the command was stopped; a negative status means it never
  // ran; anything else is its exit status.
  const int status = RunShellCommand(line, output, command.timeout_seconds);
  if (status == 0) return std::nullopt;
  std::string how;
  if (status == kCommandTimedOut) {
    how = "had not ended after " + std::to_string(command.timeout_seconds) +
          " seconds and was stopped (--sign-timeout)";
  } else {
    how = status < 0 ? std::string("could not be run") : "ended with status " + std::to_string(status);
  }
  std::string message = SignError() + "the command " + how + ": " + line;
  // Output of exactly kMaxCommandOutput bytes is taken to have been cut, and the message says only
  // its last 64 KiB are shown.
  if (output.size() == kMaxCommandOutput) message += "\n(the last 64 KiB of its output)";
  if (!output.empty()) message += "\n" + output;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return BadInput(message);
}

std::optional<Failure> MakeSignatureStore(const SignCommand& command, scrsetup::File& package,
                                          int64_t package_end,
                                          const std::vector<UninstallerVariant>& variants,
                                          const std::string& output, std::string& store) {
  // One signed file and one signature per variant, by index. signed_files outlives the loop
  // because each entry's table views its signed file.
  std::vector<std::string> signed_files(variants.size());
  std::vector<StoredSignature> entries(variants.size());
  for (size_t i = 0; i < variants.size(); ++i) {
    // Cleared so that a failed read reports its own error text.
    errno = 0;
    const std::optional<std::string> uninstaller =
        UninstallerBytes(package, package_end, variants[i].record);
    if (!uninstaller) {
      return BadInput(SignError() + "cannot read the package back to write its uninstaller: " +
                      SystemErrorText());
    }
    // The first variant is named plainly, e.g. "the uninstaller"; later ones add their label in
    // parentheses.
    const std::string what =
        i == 0 ? "the uninstaller" : "the uninstaller (" + variants[i].label + ")";
    // Declared inside the loop, so each variant's work file is removed at the end of its pass.
    std::unique_ptr<WorkFile> work;
    if (auto failure =
            SignBytes(command, *uninstaller, output, what, work, signed_files[i], entries[i])) {
      return failure;
    }
  }
  store = scrsetup::EncodeSignatureStore(entries);
  // The encoded store may hold at most kMaxSignatureStoreSize bytes.
  if (static_cast<int64_t>(store.size()) > scrsetup::kMaxSignatureStoreSize) {
    return BadInput(SignError() + "the signatures take " + std::to_string(store.size()) +
                    " bytes; a package carries at most 1 MiB of them");
  }
  return std::nullopt;
}

std::optional<Failure> SignPackage(const SignCommand& command, const std::string& path) {
  std::string bytes;
  if (auto failure = ReadWholeFile(path, bytes)) return failure;
  std::unique_ptr<WorkFile> work;
  std::string signed_bytes;
  StoredSignature signature;
  // The package's own path serves as the output, so the work file lies beside it, e.g.
  // PATH.sign0.exe.
  if (auto failure =
          SignBytes(command, bytes, path, "the package", work, signed_bytes, signature)) {
    return failure;
  }
  // The signed work file takes the package's place; on failure the package is left as it was.
  if (!MoveFileReplacing(work->path(), path)) {
    return BadInput(SignError() + "cannot replace " + Quoted(path) + " with its signed form: " +
                    SystemErrorText());
  }
  return std::nullopt;
}


std::optional<Failure> SignScreensaver(const SignCommand& command, const std::string& screensaver,
                                       const std::string& output, std::unique_ptr<WorkFile>& copy,
                                       std::vector<std::string>* notes) {
  std::string bytes;
  if (auto failure = ReadWholeFile(screensaver, bytes)) return failure;
  // Prefixes the screensaver's messages with the option name and the quoted path.
  const std::string name = std::string(OptionName(BuildOptionId::kScreensaver)) + " " + Quoted(screensaver);
  const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
  // At most kPeHeaderSpan bytes are searched, fewer for a shorter file.
  const size_t header_size = std::min(bytes.size(), scrsetup::kPeHeaderSpan);
  const std::optional<scrsetup::SignatureFields> fields =
      scrsetup::FindSignatureFields(header, header_size);
  if (!fields) {
    return BadInput(name + ": is not a Windows program, so --sign cannot sign it "
                    "(--sign-screensaver no packs it unsigned)");
  }
  // Reads the four bytes after the start of the certificate entry, little-endian; a non-zero value
  // is taken as an existing signature.
  if (scrsetup::LoadLittleEndian<uint32_t>(header + fields->certificate + 4) != 0) {
    // Not a failure: the file is packed unchanged, and the note is recorded only when the caller
    // passes a list.
    if (notes) notes->push_back(name + ": already carries a signature; packed as it is");
    return std::nullopt;
  }
  std::unique_ptr<WorkFile> work;
  std::string signed_bytes;
  StoredSignature signature;
  if (auto failure =
          SignBytes(command, bytes, output, "the screensaver", work, signed_bytes, signature)) {
    return failure;
  }
  // The caller takes the signed copy, and the file stays on disk until the caller drops it.
  copy = std::move(work);
  return std::nullopt;
}

}  // namespace saverpack
