// The package's code page through the host's converter (iconv here; the
// Windows converter is checked by running saverpack.exe under Wine).
#include "saverpack/text/package_code_page.h"

#include <gtest/gtest.h>

#include <vector>

#include "saverpack/text/unicode_text.h"

namespace saverpack {
namespace {

PackageCodePage Opened(std::optional<int> number) {
  PackageCodePage code_page;
  std::optional<Failure> failure = PackageCodePage::Open(number, code_page);
  EXPECT_FALSE(failure) << failure->message;
  return code_page;
}

// One character of each code page, and the Windows table's bytes for it.
TEST(SaverpackCodePageTest, EncodesAndDecodesEveryCodePageAsWindowsDoes) {
  struct Case {
    int code_page;
    const char* text;  // UTF-8
    std::string bytes;
  } cases[] = {
      {874, "ก฿", "\xa1\xdf"},
      {932, "表示", "\x95\x5c\x8e\xa6"},   // the second byte of 表 is "\"
      {932, "～ｱ\\", "\x81\x60\xb1\x5c"},  // U+FF5E is Windows' 0x8160
      {936, "中文€", "\xd6\xd0\xce\xc4\x80"},
      {949, "한국", "\xc7\xd1\xb1\xb9"},
      {950, "中文", "\xa4\xa4\xa4\xe5"},
      {1250, "łŕ", "\xb3\xe0"},
      {1251, "Жё", "\xc6\xb8"},
      {1252, "Ü€é", "\xdc\x80\xe9"},
      {1253, "Ωά", "\xd9\xdc"},
      {1254, "ğŞ", "\xf0\xde"},
      {1255, "א₪", "\xe0\xa4"},
      {1256, "عپ", "\xda\x81"},
      {1257, "ąŽ", "\xe0\xde"},
      {1258, "đe\xcc\x81", "\xf0\x65\xec"},  // a letter and a combining acute
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code_page) + " " + c.text);
    PackageCodePage code_page = Opened(c.code_page);
    std::string bytes;
    std::optional<Failure> failure = code_page.EncodeText(c.text, "--title", bytes);
    ASSERT_FALSE(failure) << failure->message;
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(Utf8(code_page.Decode(bytes)), c.text);
  }
}

TEST(SaverpackCodePageTest, RefusesWhatTheCodePageCannotHold) {
  struct Case {
    int code_page;
    std::string text;
    std::string message;
  } cases[] = {
      {1252, "Aurora 中", "--title: line 1: U+4E2D \"中\" has no code in code page 1252"},
      {1252, "a\xc2\x81", "line 1: U+0081 has no code"},               // a C1 control
      {932, "\xc2\xa5", "U+00A5 \"¥\" has no code in code page 932"},  // not as "\"
      {932, "〜", "U+301C"},                                           // not as Windows' U+FF5E
      {1258, "ế", "U+1EBF"},                                           // only as base and mark
      {1251, "Wörter", "U+00F6"},
      {1252, "\xf0\x9f\x98\x80", "U+1F600"},
      {1252, "caf\xe9", "line 1: byte 0xE9 is not UTF-8"},
      {1252, "\xc0\xaf", "byte 0xC0 is not UTF-8"},      // overlong "/"
      {1252, "\xed\xa0\x80", "byte 0xED is not UTF-8"},  // a surrogate
      {1252,
       "\xef\xbb\xbf"
       "BOM",
       "U+FEFF"},  // in a text a byte order mark is a character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    PackageCodePage code_page = Opened(c.code_page);
    std::string bytes = "unchanged";
    std::optional<Failure> failure = code_page.EncodeText(c.text, "--title", bytes);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->exit_code, kExitBadInput);
    EXPECT_NE(failure->message.find(c.message), std::string::npos) << failure->message;
  }
}

// A refusal says which code pages would hold the text, as it is or with
// --transliterate, or which characters stand in the way when none would.
TEST(SaverpackCodePageTest, RefusalNamesTheWayForward) {
  struct Case {
    const char* name;
    int code_page;
    std::string text;
    std::vector<std::string> said;
  } cases[] = {
      {"Japanese in 1252", 1252, "Readme\n\xe3\x81\x82\n",
       {"--readme 'r.txt': line 2: U+3042 \"\xe3\x81\x82\" has no code in code page 1252; ",
        "code pages 932, 936 and 949 hold the whole text: give the one your users' Windows "
        "runs with --codepage"}},
      {"Japanese and an en dash", 1252, "\xe3\x81\x82\n\xe2\x80\x93\n",
       {"code page 936 holds the whole text, and with --transliterate (dashes, curly quotes and "
        "the like written plainly) code pages 932, 936 and 949 do",
        "(and --transliterate for the latter)"}},
      {"Thai and Japanese", 1252, "\xe0\xb8\x81\n\xe3\x81\x82\n\xe3\x81\x82\n",
       {"line 1: U+0E01", "no code page saverpack writes holds the whole text, even with "
                          "--transliterate; code page 874, which holds the most of it, lacks "
                          "U+3042 \"\xe3\x81\x82\" (lines 2, 3): write those another way"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackageCodePage code_page = Opened(c.code_page);
    std::string bytes;
    std::optional<Failure> failure = code_page.EncodeFile(c.text, "--readme 'r.txt'", bytes);
    ASSERT_TRUE(failure);
    for (const std::string& said : c.said) {
      EXPECT_NE(failure->message.find(said), std::string::npos) << failure->message;
    }
  }
}

// --transliterate writes what the code page lacks plainly, lists each
// character once with its lines, and leaves alone what the page holds.
TEST(SaverpackCodePageTest, TransliterationListsEachReplacement) {
  PackageCodePage code_page = Opened(932);
  code_page.set_transliterate(true);
  std::string bytes;
  // An en dash on lines 1 and 3, U+2019 and an ellipsis (which 932
  // holds), a non-breaking space.
  std::optional<Failure> failure = code_page.EncodeFile(
      "a\xe2\x80\x93"
      "b\n\xe2\x80\x99\xe2\x80\xa6\n\xe2\x80\x93\xc2\xa0\n",
      "--readme 'r.txt'", bytes);
  ASSERT_FALSE(failure) << failure->message;
  EXPECT_EQ(bytes, "a-b\r\n\x81\x66\x81\x63\r\n- \r\n");
  EXPECT_EQ(code_page.replacements(),
            (std::vector<std::string>{
                "--readme 'r.txt': U+00A0 \"\xc2\xa0\" written as \" \" (line 3)",
                "--readme 'r.txt': U+2013 \"\xe2\x80\x93\" written as \"-\" (lines 1, 3)"}));
  // A character without a plain equivalent is still refused.
  failure = code_page.EncodeText("\xe0\xb8\x81", "--title", bytes);
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->message.find("and --transliterate knows no plain equivalent; code page 874 "
                                  "holds the whole text"),
            std::string::npos)
      << failure->message;
}

// Files: a byte order mark chooses UTF-8 or UTF-16, every line ends in CR
// LF, and a refusal names the line, counted at CR, LF and CR LF alike.
TEST(SaverpackCodePageTest, FilesAreUnicodeWithCrLfLines) {
  struct Case {
    const char* name;
    std::string contents;
    std::string bytes;  // in 1252; empty when refused
    std::string message;
  } cases[] = {
      {"UTF-8",
       "Gr\xc3\xbc\xc3\x9f"
       "e\nzwei\r\ndrei\rvier\n",
       "Gr\xfc\xdf"
       "e\r\nzwei\r\ndrei\r\nvier\r\n",
       ""},
      {"UTF-8 with mark", "\xef\xbb\xbf\xc3\x9c\n", "\xdc\r\n", ""},
      {"UTF-16LE",
       std::string("\xff\xfe\xdc\x00\n\x00"
                   "a\x00",
                   8),
       "\xdc\r\na", ""},
      {"UTF-16BE", std::string("\xfe\xff\x00\xdc\x00\r\x00\n\x20\xac", 10), "\xdc\r\n\x80", ""},
      {"empty", "", "", ""},
      {"line counted through every kind of break", "a\nb\r\nc\rd\xe4\xb8\xad", "",
       "--readme 'r.txt': line 4: U+4E2D"},
      {"invalid UTF-8 on line 2", "ok\r\n\xe9", "", "line 2: byte 0xE9 is not UTF-8"},
      {"UTF-16 cut in half",
       std::string("\xff\xfe"
                   "a\x00"
                   "b",
                   5),
       "", "half a character"},
      {"UTF-16 lone surrogate",
       std::string("\xff\xfe\x00\xd8"
                   "a\x00",
                   6),
       "", "unpaired UTF-16 surrogate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackageCodePage code_page = Opened(1252);
    std::string bytes;
    std::optional<Failure> failure = code_page.EncodeFile(c.contents, "--readme 'r.txt'", bytes);
    if (!c.message.empty()) {
      ASSERT_TRUE(failure);
      EXPECT_NE(failure->message.find(c.message), std::string::npos) << failure->message;
      continue;
    }
    ASSERT_FALSE(failure) << failure->message;
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST(SaverpackCodePageTest, WithoutCodePageTextsPassAsGivenAndOnlyAsciiShows) {
  PackageCodePage none = Opened(std::nullopt);
  const std::string raw = "\xef\xbb\xbf\xe9\n\x81";
  std::string bytes;
  ASSERT_FALSE(none.EncodeFile(raw, "--readme", bytes));
  EXPECT_EQ(bytes, raw);
  ASSERT_FALSE(none.EncodeText(raw, "--title", bytes));
  EXPECT_EQ(bytes, raw);
  EXPECT_EQ(none.Decode("A\xe9"), (std::u32string{U'A', ByteMark(0xe9)}));
}

// A byte the code page does not define is kept as its mark, never dropped;
// so is a lead byte that no second byte completes.
TEST(SaverpackCodePageTest, DecodingMarksUndefinedBytes) {
  struct Case {
    int code_page;
    std::string bytes;
    std::u32string characters;
  } cases[] = {
      {1252, "a\x81z", {U'a', ByteMark(0x81), U'z'}},
      {1252, "\x8d\x8f\x90\x9d", {ByteMark(0x8d), ByteMark(0x8f), ByteMark(0x90), ByteMark(0x9d)}},
      {932, "\x95", {ByteMark(0x95)}},
      {932, "\x95\x5c\x95", {U'表', ByteMark(0x95)}},
      {932, "\x95\n\\", {ByteMark(0x95), U'\n', U'\\'}},
      {1253, "\xaa", {ByteMark(0xaa)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    PackageCodePage code_page = Opened(c.code_page);
    EXPECT_EQ(code_page.Decode(c.bytes), c.characters);
  }
}

TEST(SaverpackCodePageTest, OnlyTheServedCodePagesOpen) {
  for (int number :
       {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    EXPECT_TRUE(IsSupportedCodePage(number)) << number;
    EXPECT_TRUE(OpenCodePage(number)) << number;
  }
  for (int number : {0, 437, 1200, 1249, 1259, 65001}) {
    EXPECT_FALSE(IsSupportedCodePage(number)) << number;
    EXPECT_FALSE(OpenCodePage(number)) << number;
  }
}

}  // namespace
}  // namespace saverpack
