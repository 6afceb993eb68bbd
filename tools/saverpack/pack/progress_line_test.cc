/*
 * Checks the exact text of coding and waiting progress at several points, and that a line made
 * without a stream takes Show and End without failing.
 */
#include "saverpack/pack/progress_line.h"

#include <gtest/gtest.h>

namespace saverpack {
namespace {

TEST(ProgressLine, CodingTextShowsPercentSpeedAndTimeLeft) {
  const struct {
    int64_t done, total;
    double seconds;
    const char* text;
  } cases[] = {
      {0, 1000, 0.0, "coding a.scr: 0 %"},
      // Speed and time left only once they mean something.
      {500, 1000, 0.5, "coding a.scr: 50 %"},
      {32000000, 64000000, 10.0, "coding a.scr: 50 %, 3.2 MB/s, 0:10 left"},
      {6000000, 700000000, 4.0, "coding a.scr: 0 %, 1.5 MB/s, 7:43 left"},
      {1000000, 8000000000, 1.0, "coding a.scr: 0 %, 1.0 MB/s, 2:13:19 left"},
      {64000000, 64000000, 20.0, "coding a.scr: 100 %, 3.2 MB/s"},
  };
  // E.g. 6,000,000 bytes in 4 s is 1.5 MB/s, and 694,000,000 bytes left take 462.67 s, rounded to
  // 463, shown as "7:43".
  for (const auto& c : cases) {
    EXPECT_EQ(CodingProgressText("coding a.scr", c.done, c.total, c.seconds), c.text);
  }
  EXPECT_EQ(WaitingProgressText("signing the package", 12.7), "signing the package: 12 s");
}

// Only has to run without failing; there is no stream to check.
TEST(ProgressLine, WithoutAStreamNothingIsShown) {
  ProgressLine line(nullptr);
  EXPECT_FALSE(line.shown());
  line.Show("coding: 5 %");
  line.End();
}

}  // namespace
}  // namespace saverpack
