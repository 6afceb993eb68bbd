/*
 * Writes a file under a numbered temporary name beside its final path and moves it over the final
 * name on Commit; the destructor closes the handle and removes any temporary that was not
 * committed. Create and AsideName probe up to kTemporaryNames numbered names, ".~N" and ".~oldN".
 */
#include "install/staged_file.h"

#include <utility>

namespace scrsetup {
namespace {

constexpr int kTemporaryNames = 100;

}  // namespace

StagedFile::StagedFile(FileSystem& files, std::string final_path)
    : files_(files), final_path_(std::move(final_path)) {}

StagedFile::~StagedFile() {
  file_.reset();
  // The handle is closed before the removal; an empty temporary path means Create never succeeded.
  if (!committed_ && !temporary_path_.empty()) (void)files_.RemoveFile(temporary_path_);
}

// `path` followed by `suffix` and a number from 0 to kTemporaryNames - 1.
std::string NumberedName(const std::string& path, const char* suffix, int number) {
  return path + suffix + std::to_string(number);
}

bool StagedFile::Create() {
  for (int number = 0; number < kTemporaryNames; ++number) {
    std::string candidate = NumberedName(final_path_, ".~", number);
    if (files_.FileExists(candidate)) continue;
    file_ = files_.CreateNew(candidate);
    if (file_) {
      temporary_path_ = std::move(candidate);
      return true;
    }
    // Taken by another installation meanwhile, or no right to write here.
    if (!files_.FileExists(candidate)) return false;
  }
  return false;
}

bool StagedFile::Commit() {
  file_.reset();
  // Only a successful move sets committed_; otherwise the destructor removes the temporary.
  committed_ = files_.MoveReplacing(temporary_path_, final_path_);
  return committed_;
}

std::string AsideName(FileSystem& files, const std::string& path) {
  for (int number = 0; number < kTemporaryNames; ++number) {
    std::string candidate = NumberedName(path, ".~old", number);
    if (!files.FileExists(candidate)) return candidate;
  }
  return "";
}

}  // namespace scrsetup
