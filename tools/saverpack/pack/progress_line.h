// The progress line `build` shows on a terminal while it codes the
// screensaver and while a signing command runs long: one line, rewritten
// in place ("\r"), ended by a newline when the work ends:
//
//   coding Aurora.scr: 45 %, 3.2 MB/s, 0:25 left
//   signing the package: 12 s
//
// Shown only where BuildOptions::progress (or, when it is not set, the
// terminal test) says so: a file or pipe gets nothing extra, so logs and
// scripts read what they read before.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace saverpack {

// The text of a coding progress line: `done` of `total` bytes after
// `seconds`; the speed and time left once a little is done.
std::string CodingProgressText(std::string_view what, int64_t done, int64_t total,
                               double seconds);

// "signing the package: 12 s" after `seconds`.
std::string WaitingProgressText(std::string_view what, double seconds);

// Writes progress lines to a stream, or nothing when made without one.
class ProgressLine {
 public:
  explicit ProgressLine(std::FILE* stream) : stream_(stream) {}
  ~ProgressLine() { End(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool shown() const { return stream_ != nullptr; }
  // Seconds since this line was made.
  double Elapsed() const;
  // Rewrites the line with `text`.
  void Show(const std::string& text);
  // Ends the line with a newline, once, when something was shown.
  void End();

 private:
  std::FILE* stream_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  size_t shown_length_ = 0;
};

// Runs `work` on another thread while this one shows, on `line`, how long
// it has run, from kWaitShownAfter on; the line ends when the work does.
// Without a stream on `line`, just runs `work`.
inline constexpr std::chrono::seconds kWaitShownAfter{2};
void RunShowingWait(ProgressLine& line, std::string_view what, const std::function<void()>& work);

}  // namespace saverpack
