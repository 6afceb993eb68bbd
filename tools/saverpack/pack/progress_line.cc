/*
 * Formats progress text and keeps one terminal line updated in place. Show starts each text with
 * "\r" and pads with spaces over whatever a longer earlier text left behind. End adds a newline
 * only when something is on the line, and the destructor calls it. RunShowingWait runs the work
 * beside a watcher task that shows elapsed time once kWaitShownAfter has passed.
 */
#include "saverpack/pack/progress_line.h"

#include <atomic>
#include <cinttypes>
#include <thread>
#include <vector>

#include "saverpack/host/host_program.h"
#include "saverpack/host/host_threads.h"

namespace saverpack {
namespace {

// Speed and time left are guesses until this much time has passed.
constexpr double kSettleSeconds = 1.0;

// 463 gives "7:43" and 8,000 gives "2:13:20"; hours appear only from 3,600 seconds on.
std::string Clock(int64_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    // Hours stay 64-bit for PRId64; minutes and seconds fit an int after the modulo.
    std::snprintf(text, sizeof text, "%" PRId64 ":%02d:%02d", seconds / 3600,
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(seconds / 60),
                  static_cast<int>(seconds % 60));
  }
  return text;
}

}  // namespace

std::string CodingProgressText(std::string_view what, int64_t done, int64_t total,
                               double seconds) {
  // Integer division truncates: 6,000,000 of 700,000,000 shows 0 %. A total of 0 shows 100 %.
  const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
  std::string text = std::string(what) + ": " + std::to_string(percent) + " %";
  // done > 0 keeps the rate away from zero, so the division for time left is defined.
  if (seconds >= kSettleSeconds && done > 0) {
    const double rate = static_cast<double>(done) / seconds;
    char speed[32];
    std::snprintf(speed, sizeof speed, ", %.1f MB/s", rate / 1e6);
    text += speed;
    if (done < total) {
      // Remaining bytes over the rate, rounded to the nearest second: 32,000,000 left at 3.2 MB/s
      // gives 10, shown as "0:10".
      text += ", " + Clock(static_cast<int64_t>(static_cast<double>(total - done) / rate + 0.5)) +
              " left";
    }
  }
  return text;
}

std::string WaitingProgressText(std::string_view what, double seconds) {
  // Truncates, so 12.7 s shows as 12.
  return std::string(what) + ": " + std::to_string(static_cast<int64_t>(seconds)) + " s";
}

double ProgressLine::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ProgressLine::Show(const std::string& text) {
  // Without a stream, shown_length_ stays 0, so End writes nothing either.
  if (!stream_) return;
  // Blanks over what is left of a longer line before.
  std::string line = "\r" + text;
  // A 15-character text after a 20-character one gets 5 trailing spaces.
  if (text.size() < shown_length_) line.append(shown_length_ - text.size(), ' ');
  // The text length without the padding is enough, since the padded tail is only blanks.
  shown_length_ = text.size();
  WriteText(stream_, line);
}

void ProgressLine::End() {
  // Resetting shown_length_ makes later calls, the destructor's included, write no second newline.
  if (!stream_ || shown_length_ == 0) return;
  WriteText(stream_, "\n");
  shown_length_ = 0;
}

void RunShowingWait(ProgressLine& line, std::string_view what, const std::function<void()>& work) {
  // Without a stream, the work runs on this thread and no watcher is started.
  if (!line.shown()) {
    work();
    return;
  }
  std::atomic<bool> ended{false};
  const auto started = std::chrono::steady_clock::now();
  RunTogether({[&] {
                 for (auto pause = std::chrono::milliseconds(100); !ended;
                      std::this_thread::sleep_for(pause)) {
                   const auto waited = std::chrono::steady_clock::now() - started;
                   // A wait shorter than this shows nothing, and End then writes no newline.
                   if (waited >= kWaitShownAfter) {
                     line.Show(WaitingProgressText(
                         what, std::chrono::duration<double>(waited).count()));
                     pause = std::chrono::milliseconds(500);
                   }
                 }
               },
               [&] {
                 work();
                 // Set only after work returns; this is what ends the watcher's loop.
                 ended = true;
               }});
  // After both tasks are done, a newline ends the wait line if one was shown.
  line.End();
}

}  // namespace saverpack
