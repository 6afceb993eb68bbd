/*
 * Checks three things: the feature list is cut from a stub's bytes between the marker and its NUL;
 * a missing marker or a missing NUL gives no list; and words match only whole.
 */
#include "package/stub_marker.h"

#include <gtest/gtest.h>

#include <string>

namespace scrsetup {
namespace {

using namespace std::string_literals;

TEST(StubMarkerTest, FindsTheWordsAfterTheMarker) {
  // The NUL after "MZ\x90" stands before the marker and must not stop the search. The "\0more"
  // tail gives the marker its terminator.
  const std::string program = "MZ\x90\0code"s + kStubMarker + "\0more"s;
  const auto list = StubFeatureList(program);
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(*list, std::string_view(kStubMarker).substr(kStubMarkerPrefix.size()));
  EXPECT_TRUE(StubHasFeature(*list, kStubFeatureChecked));
}

TEST(StubMarkerTest, NoMarkerOrNoEndIsNoStubOfOurs) {
  EXPECT_FALSE(StubFeatureList("MZ\x90\0plain program"s).has_value());
  // 300 bytes with no NUL run past the 256-byte limit.
  EXPECT_FALSE(StubFeatureList("MZ"s + std::string(kStubMarkerPrefix) + std::string(300, 'a'))
                   .has_value());
}

TEST(StubMarkerTest, WordsMatchWhole) {
  struct Case {
    std::string_view list, word;
    bool has;
  } const cases[] = {
      {"checked,lzma", "lzma", true},   {"checked,lzma", "checked", true},
      {"checked,lzma2", "lzma", false}, {"lzm", "lzma", false},
      {"", "lzma", false},              {"checked,,lzma", "lzma", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StubHasFeature(c.list, c.word), c.has) << c.list << " / " << c.word;
  }
}

}  // namespace
}  // namespace scrsetup
