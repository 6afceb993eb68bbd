#include "platform/run_log.h"

namespace scrsetup {
namespace {

// Appends `text` to `line` as one field: no separator or line end inside it.
void AppendField(std::string& line, std::string_view text) {
  const size_t start = line.size();
  line += text;
  for (size_t i = start; i < line.size(); ++i) {
    if (line[i] == '\t' || line[i] == '\r' || line[i] == '\n') line[i] = ' ';
  }
}

// Whether the log may go to `path`: no file or folder is there, or the
// file there is empty or a log already (its first line one of a log's).
bool HoldsALog(FileSystem& files, const std::string& path) {
  if (!files.FileExists(path)) return !files.FolderExists(path);
  std::unique_ptr<File> file = files.OpenForReading(path, ShareMode::kReadWrite);
  if (!file) return false;
  char start[8] = {};
  const int64_t count = file->Read(start, sizeof start);
  const std::string_view first(start, count > 0 ? static_cast<size_t>(count) : 0);
  const auto begins = [&](std::string_view step) {
    return first.substr(0, step.size() + 1) == std::string(step) + "\t";
  };
  return count == 0 || begins(log_words::kStart) || begins(log_words::kLog);
}

// Opens the log at `path` for appending; nullptr when that fails.
std::unique_ptr<File> OpenLog(FileSystem& files, const std::string& path) {
  std::unique_ptr<File> file =
      files.FileExists(path) ? files.OpenForUpdate(path) : files.CreateForWriting(path);
  if (file && !file->Seek(file->Size())) file.reset();
  return file;
}

}  // namespace

std::string RefusedLogPath(const std::string& path) { return path + ".log"; }

RunLog::RunLog(FileSystem& files, Session& session, const std::string& path)
    : session_(&session) {
  if (path.empty()) return;
  if (HoldsALog(files, path)) {
    file_ = OpenLog(files, path);
    return;
  }
  // Another file has that name (one the run may install, replace or
  // delete, or the package itself): it is never written to. The log goes
  // beside it, saying so first, or nowhere.
  const std::string elsewhere = RefusedLogPath(path);
  if (!HoldsALog(files, elsewhere)) return;
  file_ = OpenLog(files, elsewhere);
  Line(log_words::kLog, log_words::kRefused, {path, "not-a-log"});
}


void RunLog::Line(std::string_view step, std::string_view outcome,
                  std::initializer_list<std::string_view> fields) {
  if (!file_) return;
  std::string line;
  AppendField(line, step);
  line += '\t';
  AppendField(line, outcome);
  for (std::string_view field : fields) {
    line += '\t';
    AppendField(line, field);
  }
  line = session_->Utf8FromAnsi(line) + "\r\n";
  const auto size = static_cast<int64_t>(line.size());
  if (file_->Write(line.data(), size) != size) file_.reset();
}

}  // namespace scrsetup
