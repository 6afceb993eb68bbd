/*
 * Decodes bytes into strings of UTF-32 characters and encodes characters back as UTF-8.
 * ReadUnicode chooses the encoding from a leading byte order mark. UTF-16 goes to ReadUtf16;
 * anything else first has its NUL bytes checked by FindNulBytes and then goes to ReadUtf8. Both
 * readers end with FindNul. Utf8Characters is the lenient path: each byte that fails to decode
 * becomes a mark in U+DC80 to U+DCFF instead of a failure, and MarkedByte turns a mark back into
 * its byte. Each problem carries the line that LineAt counts over the characters decoded before
 * it.
 */
#include "saverpack/text/unicode_text.h"

#include <cstdio>

namespace saverpack {
namespace {

constexpr std::string_view kUtf8Mark = "\xef\xbb\xbf";

// Gives "0x" and two upper-case digits. The eight-byte buffer holds those four characters and the
// terminator.
std::string HexByte(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof(text), "0x%02X", byte);
  return text;
}

// The length of the UTF-8 sequence starting at `at` and its character;
// 0 when the bytes there are no valid sequence.
size_t Utf8Sequence(std::string_view bytes, size_t at, char32_t& character) {
  // Reads relative to `at` without a bounds check. Only the first byte is read before the check
  // below confirms that the whole sequence lies inside `bytes`.
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
  uint8_t first = byte(0);
  if (first < 0x80) {
    character = first;
    return 1;
  }
  // C0, C1 and F5 to FF can start no valid sequence, and neither can the continuation bytes 80 to
  // BF, so all of them give length 0.
  size_t length = first >= 0xc2 && first <= 0xdf   ? 2
                  : first >= 0xe0 && first <= 0xef ? 3
                  : first >= 0xf0 && first <= 0xf4 ? 4
                                                   : 0;
  if (length == 0 || at + length > bytes.size()) return 0;
  // Keeps the payload bits of the lead byte. For example, E2 82 AC: E2 & 0x0f = 2, then (2 << 6) |
  // 0x02 = 0x82, then (0x82 << 6) | 0x2c = 0x20AC.
  character = first & (0x7f >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    character = (character << 6) | (byte(i) & 0x3f);
  }
  // The smallest code point each length may encode. Anything smaller is an overlong form and is
  // refused: E0 80 80 decodes to 0, which is below 0x800. F4 90 80 80 fails the 0x10FFFF bound
  // instead.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  bool surrogate = character >= 0xd800 && character <= 0xdfff;
  if (character < kSmallest[length] || character > 0x10ffff || surrogate) return 0;
  return length;
}

std::optional<UnicodeProblem> ReadUtf16(std::string_view bytes, bool big_endian,
                                        std::u32string& characters) {
  // Needs bytes at `at` and `at + 1`. The half-character check and the `at + 3` test before
  // reading a low unit guarantee both.
  auto unit_at = [&](size_t at) -> char32_t {
    auto first = static_cast<uint8_t>(bytes[at]), second = static_cast<uint8_t>(bytes[at + 1]);
    return big_endian ? (first << 8) | second : (second << 8) | first;
  };
  // Counts lines over the characters decoded so far, so a problem points to the line where
  // decoding stopped.
  auto problem = [&](std::string what) {
    return UnicodeProblem{LineAt(characters, characters.size()), std::move(what)};
  };
  for (size_t at = 0; at < bytes.size(); at += 2) {
    if (at + 1 == bytes.size()) return problem("the UTF-16 text ends in half a character");
    char32_t unit = unit_at(at);
    // A low surrogate with no high surrogate before it.
    if (unit >= 0xdc00 && unit <= 0xdfff) return problem("an unpaired UTF-16 surrogate");
    if (unit >= 0xd800 && unit <= 0xdbff) {
      char32_t low = at + 3 < bytes.size() ? unit_at(at + 2) : 0;
      if (low < 0xdc00 || low > 0xdfff) return problem("an unpaired UTF-16 surrogate");
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
      // Skips the low unit; the loop's own step then moves past the high unit.
      at += 2;
    }
    characters += unit;
  }
  // ReadUnicode sends UTF-16 here without calling FindNulBytes, because zero bytes are normal in
  // UTF-16. NUL characters are found here instead.
  return FindNul(characters);
}

// "little-endian" or "big-endian" when `bytes` read as UTF-16 text
// without its byte order mark: in at least half of the first byte pairs
// one byte is 0 and the other is not, always the same one of the two (the
// pattern of Latin letters, digits and line breaks in UTF-16). nullopt
// otherwise.
std::optional<std::string_view> Utf16OrderWithoutMark(std::string_view bytes) {
  constexpr size_t kPairsLooked = 256;
  size_t pairs = 0, low_first = 0, high_first = 0;
  // Looks at no more than 256 pairs. An odd last byte is left out.
  for (size_t at = 0; at + 1 < bytes.size() && pairs < kPairsLooked; at += 2, ++pairs) {
    const bool first_zero = bytes[at] == '\0', second_zero = bytes[at + 1] == '\0';
    if (second_zero && !first_zero) ++low_first;
    if (first_zero && !second_zero) ++high_first;
  }
  if (pairs == 0) return std::nullopt;
  // A pair that is both zero or both nonzero counts only toward `pairs`. One pair with the
  // opposite pattern rules an order out. For example, "A\0B\0" gives low_first 2 of 2 pairs, so
  // little-endian.
  if (low_first * 2 >= pairs && high_first == 0) return "little-endian";
  if (high_first * 2 >= pairs && low_first == 0) return "big-endian";
  return std::nullopt;
}

// The problem of a NUL character at `position` of `characters`.
UnicodeProblem NulCharacter(std::u32string_view characters, size_t position) {
  return UnicodeProblem{LineAt(characters, position),
                        "holds a NUL character (U+0000), which would cut the text short"};
}

}  // namespace

std::optional<UnicodeProblem> FindNul(std::u32string_view characters) {
  const size_t at = characters.find(U'\0');
  if (at == std::u32string_view::npos) return std::nullopt;
  return NulCharacter(characters, at);
}

std::optional<UnicodeProblem> FindNulBytes(std::string_view bytes) {
  const size_t at = bytes.find('\0');
  if (at == std::string_view::npos) return std::nullopt;
  // Tested only once a NUL byte is found, so bytes with no NUL never get this message. The line is
  // 1 because no characters have been decoded.
  if (std::optional<std::string_view> order = Utf16OrderWithoutMark(bytes)) {
    return UnicodeProblem{1, "the text is UTF-16 (" + std::string(*order) +
                                 ") without a byte order mark (every second byte is 0); save "
                                 "it as UTF-8, or as UTF-16 with its byte order mark"};
  }
  // Decodes only the bytes before the NUL, leniently, just to count lines. The byte offset `at` is
  // never smaller than that character count, and LineAt stops at the string's end, so every line
  // break before the NUL is counted.
  return NulCharacter(Utf8Characters(bytes.substr(0, at)), at);
}

std::optional<uint8_t> MarkedByte(char32_t character) {
  // Only U+DC80 to U+DCFF is taken. U+DC00 to U+DC7F would stand for ASCII bytes, which
  // Utf8Sequence always decodes, so no such mark is ever made.
  if (character < ByteMark(0x80) || character > ByteMark(0xff)) return std::nullopt;
  return static_cast<uint8_t>(character - kByteMark);
}

std::optional<UnicodeProblem> ReadUnicode(std::string_view source, std::u32string& characters) {
  characters.clear();
  // FF FE means little-endian. The mark is removed before decoding.
  if (source.starts_with("\xff\xfe")) return ReadUtf16(source.substr(2), false, characters);
  if (source.starts_with("\xfe\xff")) return ReadUtf16(source.substr(2), true, characters);
  // A missing mark is read as plain UTF-8.
  if (source.starts_with(kUtf8Mark)) source.remove_prefix(kUtf8Mark.size());
  // Latin text in UTF-16 is valid UTF-8 too, NULs and all.
  if (std::optional<UnicodeProblem> nul = FindNulBytes(source)) return nul;
  return ReadUtf8(source, characters);
}

std::optional<UnicodeProblem> ReadUtf8(std::string_view bytes, std::u32string& characters) {
  characters.clear();
  // Returns at the first invalid sequence. `characters` then holds only what was decoded before
  // it.
  for (size_t at = 0; at < bytes.size();) {
    char32_t character;
    size_t length = Utf8Sequence(bytes, at, character);
    if (length == 0) {
      return UnicodeProblem{LineAt(characters, characters.size()),
                            "byte " + HexByte(static_cast<uint8_t>(bytes[at])) + " is not UTF-8"};
    }
    characters += character;
    at += length;
  }
  return FindNul(characters);
}

std::u32string Utf8Characters(std::string_view bytes) {
  std::u32string characters;
  for (size_t at = 0; at < bytes.size();) {
    char32_t character;
    size_t length = Utf8Sequence(bytes, at, character);
    if (length == 0) {
      // Marks one byte and tries again at the next, so C3 followed by 'A' gives the mark for C3
      // and then 'A'.
      characters += ByteMark(static_cast<uint8_t>(bytes[at++]));
    } else {
      characters += character;
      at += length;
    }
  }
  return characters;
}

// Does not check the range: any value is written in the form its size selects, and a mark such as
// U+DC80 comes out as three bytes.
void AppendUtf8(std::string& text, char32_t c) {
  auto put = [&text](char32_t bits) { text += static_cast<char>(bits); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    // For example, U+00E9 gives C3 A9.
    put(0xc0 | (c >> 6));
    put(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    put(0xe0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3f));
    put(0x80 | (c & 0x3f));
  } else {
    put(0xf0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3f));
    put(0x80 | ((c >> 6) & 0x3f));
    put(0x80 | (c & 0x3f));
  }
}

std::string Utf8(std::u32string_view characters) {
  std::string text;
  for (char32_t c : characters) AppendUtf8(text, c);
  return text;
}

std::string CodePointName(char32_t character) {
  char text[16];
  // %04X pads to four digits; a larger code point gets more.
  std::snprintf(text, sizeof(text), "U+%04X", static_cast<unsigned>(character));
  return text;
}

int LineAt(std::u32string_view characters, size_t position) {
  int line = 1;
  for (size_t i = 0; i < position && i < characters.size(); ++i) {
    // A lone CR ends a line, and so does a CR at the very end. In CR LF only the LF counts, so the
    // pair ends one line.
    if (characters[i] == '\n' ||
        (characters[i] == '\r' && (i + 1 >= characters.size() || characters[i + 1] != '\n'))) {
      ++line;
    }
  }
  return line;
}

}  // namespace saverpack
