/*
 * Tests the text helpers: ReplaceAll's single left-to-right pass, where inserted text is never
 * searched again and an empty pattern changes nothing, plus the trimming, ASCII lower-casing and
 * line-break routines.
 */
#include "lang/text.h"

#include <gtest/gtest.h>

namespace scrsetup {
namespace {

TEST(ReplaceAll, ScansLeftToRightWithoutOverlapOrRescan) {
  EXPECT_EQ(ReplaceAll("aaaa", "aa", "b"), "bb");
  // After the match at 0 the scan resumes at 2, so the third a stays.
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAll("xAx", "A", "AA"), "xAAx");
  EXPECT_EQ(ReplaceAll("<Windows>\\<Windows>", "<Windows>", "C:\\W"), "C:\\W\\C:\\W");
  EXPECT_EQ(ReplaceAll("<windows>", "<Windows>", "C:"), "<windows>");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

TEST(TextRoutines, TrimLowerAndLineEnds) {
  EXPECT_EQ(TrimControls(std::string_view(" \t\0x y\r\n", 8)), "x y");
  EXPECT_EQ(TrimControls(" \x01 "), "");
  // Only A to Z change; bytes above 127 stay as they are.
  EXPECT_EQ(AsciiLower("AbZ\xC4\x81["), "abz\xC4\x81[");
  EXPECT_EQ(WithCrLfLines("a\nb\rc\r\nd\n\r"), "a\r\nb\r\nc\r\nd\r\n\r\n");
  EXPECT_EQ(WithCrLfLines(""), "");
}

}  // namespace
}  // namespace scrsetup
