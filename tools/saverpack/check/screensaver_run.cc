/*
 * Runs an installed screensaver under Wine in the three ways in kStarts and adds a check line for
 * each. Before each start RunScreensaver notes the Wine log's size and may start a delayed
 * screenshot. It then runs the command with only "err" messages let through. After a failed run,
 * WineLoadErrors reads only the log written since that size, naming what Wine could not load.
 */
#include "saverpack/check/screensaver_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "saverpack/host/host_path.h"
#include "saverpack/host/host_process.h"

namespace saverpack {
namespace {

using std::chrono::seconds;

// How long each start runs before it is ended, and when its screenshot is
// taken.
constexpr seconds kRunFor{6};
// Three seconds into the six-second run, so the screenshot is taken while the program still runs.
constexpr int kShotAfterSeconds = 3;
constexpr size_t kMostErrorLines = 5;
// Wine's messages of the class "err" on every channel, and nothing else.
constexpr const char* kWineErrors = "-all,err+all";

// How long the helper keeps the preview running.
constexpr const char* kPreviewSeconds = "4";

// argument goes straight to the screensaver unless preview is set; then the helper adds /p with
// its window's handle, and argument only labels the evidence.
struct Start {
  const char* argument;
  const char* check;
  const char* shot;
  bool preview;  // started by the helper, with its window's handle
};
constexpr Start kStarts[] = {
    {"/s", "the screensaver runs full screen (/s)", "screensaver-s.png", false},
    {"/p", "the screensaver runs in a preview window (/p HWND)", "screensaver-p.png", true},
    {"/c", "the screensaver shows its settings (/c)", "screensaver-c.png", false},
};

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string FileSizeText(const std::string& path) {
  std::error_code error;
  return std::to_string(std::filesystem::file_size(path, error));
}

// Wine's messages written since `from` bytes.
std::string MessagesSince(const std::string& log, std::uintmax_t from) {
  std::ifstream file(log, std::ios::binary);
  // Skipping the bytes logged before this start leaves only this run's messages.
  file.seekg(static_cast<std::streamoff>(from));
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Takes a screenshot of the display into `file` after kShotAfterSeconds,
// while the run goes on; a program that has not started when ImageMagick's
// `import` is missing.
ChildProgram StartScreenshot(const std::string& display, const std::string& file) {
  const std::optional<std::string> import = FindProgram("import");
  if (!import) return ChildProgram();
  // import's path, the display and the file reach the script as $0, $1 and $2 rather than being
  // spliced into its text.
  return StartProgram({"sh", "-c",
                       "sleep " + std::to_string(kShotAfterSeconds) +
                           " && exec \"$0\" -display \"$1\" -window root \"$2\"",
                       *import, display, file},
                      StartOptions());
}

std::string WindowsShown(const ProgramRun& run) {
  std::string text;
  for (const ShownWindow& window : run.windows) {
    // Example: captions "Stars" and "Setup" give "; showed window \"Stars\", \"Setup\""; no
    // windows give an empty string.
    text += (text.empty() ? "; showed window \"" : ", \"") + window.caption + "\"";
  }
  return text;
}

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f s", seconds);
  return text;
}

}  // namespace

std::vector<std::string> InstalledScreensavers(const FileTree& before, const FileTree& after) {
  std::vector<std::string> found;
  for (const std::string& path : TreeAdded(before, after)) {
    const auto entry = after.find(path);
    // Skips paths absent from after, folders even when named *.scr, and names not ending in .scr
    // in any case.
    if (entry == after.end() || entry->second.folder || !Lower(path).ends_with(".scr")) continue;
    std::string windows = "C:\\" + path;
    // Tree paths use '/' relative to drive C, so "windows/system32/a.scr" becomes
    // "C:\windows\system32\a.scr".
    std::replace(windows.begin(), windows.end(), '/', '\\');
    found.push_back(windows);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> WineLoadErrors(std::string_view messages) {
  std::vector<std::string> imports, errors;
  constexpr std::string_view kImport = "err:module:import_dll ";
  size_t start = 0;
  while (start < messages.size()) {
    size_t end = messages.find('\n', start);
    if (end == std::string_view::npos) end = messages.size();
    std::string_view line = messages.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    const size_t err = line.find("err:");
    if (err == std::string_view::npos) continue;
    // Drops Wine's prefix before "err:", such as "0024:".
    line.remove_prefix(err);
    if (line.substr(0, kImport.size()) == kImport) {
      imports.emplace_back(line.substr(kImport.size()));
    } else if (errors.size() < kMostErrorLines) {
      errors.emplace_back(line);
    }
  }
  // Once any import_dll line is found, the other err lines, such as LdrInitializeThunk's, are left
  // out.
  return imports.empty() ? errors : imports;
}

void RunScreensaver(WineSession& session, const std::string& helper,
                    const std::string& screensaver, const std::string& shots,
                    const std::string& stage, CheckReport& report) {
  if (screensaver.empty()) {
    report.Add(stage, "the installation put the screensaver on drive C:", false,
               "no .scr file was added");
    return;
  }
  std::error_code error;
  if (!shots.empty()) std::filesystem::create_directories(shots, error);
  for (const Start& start : kStarts) {
    const std::string log = session.wine_log();
    std::error_code size_error;
    // A missing log counts as size 0, so all of it is read later.
    const std::uintmax_t logged = std::filesystem::exists(log, size_error)
                                      ? std::filesystem::file_size(log, size_error)
                                      : 0;
    const std::string shot = shots.empty() ? "" : JoinPath(shots, start.shot);
    ChildProgram screenshot = shot.empty() ? ChildProgram() : StartScreenshot(session.display(), shot);
    const std::vector<std::string> command =
        start.preview ? std::vector<std::string>{helper, "preview", screensaver, kPreviewSeconds}
                      : std::vector<std::string>{screensaver, start.argument};
    const ProgramRun run = session.Run(command, kRunFor, kWineErrors);
    // Waits up to ten seconds, so the screenshot started three seconds in has finished before its
    // file is looked for.
    if (screenshot.started()) screenshot.Wait(std::chrono::seconds(10));
    // No exit status means the program still ran when it was ended, which counts as success, as
    // does exit code 0.
    const bool ran = !run.exit_status || *run.exit_status == 0;
    std::string evidence = screensaver + " " + start.argument + ": " +
                           (!run.exit_status ? "ran until ended after " + SecondsText(run.seconds)
                                             : "ended with exit code " +
                                                   std::to_string(*run.exit_status) + " after " +
                                                   SecondsText(run.seconds));
    evidence += WindowsShown(run);
    if (!ran) {
      for (const std::string& said : WineLoadErrors(MessagesSince(log, logged))) {
        evidence += "\nWine: " + said;
      }
    }
    if (!shot.empty() && std::filesystem::exists(shot, error)) {
      evidence += "\nscreenshot " + shot + " (" + FileSizeText(shot) + " bytes)";
    }
    report.Add(stage, start.check, ran, evidence);
  }
}

}  // namespace saverpack
