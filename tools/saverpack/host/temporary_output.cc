/*
 * Creates DESTINATION.partN with the first free N and registers it for removal on an interrupt.
 * Commit closes it once and renames it over the destination; until a Commit succeeds, destruction
 * closes and removes it.
 */
#include "saverpack/host/temporary_output.h"

#include <cerrno>
#include <utility>

namespace saverpack {
namespace {

// Temporary names tried beside the destination: .part0 to .part99.
constexpr int kTemporaryNameAttempts = 100;


}  // namespace

TemporaryOutput::TemporaryOutput(std::string destination, std::string label)
    : destination_(std::move(destination)), label_(std::move(label)) {}

TemporaryOutput::~TemporaryOutput() {
  if (file_) {
    file_.reset();
    // file_ is still set only when Commit has not finished, so a committed file is never removed.
    RemoveFile(name_);
  }
}

std::optional<Failure> TemporaryOutput::Create() {
  if (IsFolder(destination_)) {
    return Failure{kExitBadInput, label_ + ": is a folder; give the name of the file to write in it"};
  }
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    name_ = destination_ + ".part" + std::to_string(attempt);
    file_ = CreateNewFile(name_);
    if (file_) {
      removed_on_interrupt_ = std::make_unique<RemovedOnInterrupt>(name_);
      return std::nullopt;
    }
    // Only a name already in use moves on to the next number; any other error ends the search.
    if (errno != EEXIST) break;
  }
  // The work file's name is no business of the user's: its folder is.
  return Failure{kExitBadInput, label_ + ": cannot write it: " + SystemErrorText()};
}

std::string TemporaryOutput::WriteFailure() const {
  return label_ + ": writing it failed: " + SystemErrorText();
}

std::optional<Failure> TemporaryOutput::Close() {
  errno = 0;
  // closed_ keeps a Close called before Commit from closing the file twice.
  if (closed_) return std::nullopt;
  closed_ = true;
  if (!file_->Close()) return Failure{kExitBadInput, WriteFailure()};
  return std::nullopt;
}

std::optional<Failure> TemporaryOutput::Commit() {
  if (auto failure = Close()) return failure;
  // On failure file_ stays set, so the destructor removes the temporary file.
  if (!MoveFileReplacing(name_, destination_)) {
    return Failure{kExitBadInput, label_ + ": cannot replace it: " + SystemErrorText()};
  }
  file_.reset();
  removed_on_interrupt_.reset();
  return std::nullopt;
}

}  // namespace saverpack
