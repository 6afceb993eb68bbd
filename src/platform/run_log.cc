#include "platform/run_log.h"

namespace scrsetup {
namespace {

// A field as one stretch of a line: no separator or line end inside it.
std::string FieldOf(std::string_view text) {
  std::string field(text);
  for (char& c : field) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return field;
}

}  // namespace

RunLog::RunLog(FileSystem& files, Session& session, const std::string& path)
    : session_(&session) {
  if (path.empty()) return;
  file_ = files.FileExists(path) ? files.OpenForUpdate(path) : files.CreateForWriting(path);
  if (file_ && !file_->Seek(file_->Size())) file_.reset();
}

void RunLog::Line(std::string_view step, std::string_view outcome,
                  std::initializer_list<std::string_view> fields) {
  if (!file_) return;
  std::string line = FieldOf(step) + "\t" + FieldOf(outcome);
  for (std::string_view field : fields) line += "\t" + FieldOf(field);
  line = session_->Utf8FromAnsi(line) + "\r\n";
  const auto size = static_cast<int64_t>(line.size());
  if (file_->Write(line.data(), size) != size) file_.reset();
}

}  // namespace scrsetup
