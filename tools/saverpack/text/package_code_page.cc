#include "saverpack/text/package_code_page.h"

#include <algorithm>
#include <map>

#include "lang/text.h"
#include "saverpack/text/transliteration.h"
#include "saverpack/text/unicode_text.h"

namespace saverpack {
namespace {

bool IsC1Control(char32_t character) { return character >= 0x80 && character <= 0x9f; }

std::string LinePrefix(std::string_view what, int line) {
  return std::string(what) + ": line " + std::to_string(line) + ": ";
}

// The character as a message shows it: its code point, and itself when printable.
std::string Shown(char32_t character) {
  std::string shown = CodePointName(character);
  if (character >= 0x20 && character != 0x7f && !IsC1Control(character)) {
    shown += " \"";
    AppendUtf8(shown, character);
    shown += '"';
  }
  return shown;
}

// The lines a message names for a character; one more is kept, to say
// that there are more.
constexpr size_t kShownLines = 5;

// The lines a character stands on, in order, each once, up to one more than
// kShownLines.
using CharacterLines = std::map<char32_t, std::vector<int>>;

void AddLine(CharacterLines& lines, char32_t character, int line) {
  std::vector<int>& on = lines[character];
  if (on.size() <= kShownLines && (on.empty() || on.back() != line)) on.push_back(line);
}

// "line 3" or "lines 3, 7, 9 and more".
std::string LinesText(const std::vector<int>& lines) {
  constexpr size_t kShown = kShownLines;
  std::string text = lines.size() == 1 ? "line " : "lines ";
  for (size_t i = 0; i < lines.size() && i < kShown; ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
  }
  return lines.size() > kShown ? text + " and more" : text;
}

// Whether `code` reads back as `character` the way PackageCodePage::Decode
// reads it: a byte that is a character on its own is one, else it starts a
// two-byte character. So a letter written as base and combining mark (CP1258)
// does not count as the letter.
bool ReadsBackAs(CodePage& code_page, std::string_view code, char32_t character) {
  const std::optional<char32_t> first =
      static_cast<uint8_t>(code[0]) < 0x80 ? std::optional<char32_t>(code[0])
                                           : code_page.Decode(code.substr(0, 1));
  if (code.size() == 1) return first == character;
  return code.size() == 2 && !first && code_page.Decode(code) == character;
}

// The code `code_page` writes `character` as, when it reads back as that
// very character: no best-fit stand-ins (CP932's "\" for U+00A5, say), no
// letter written as base and combining mark, on every host alike.
std::optional<std::string> CodeOf(CodePage& code_page, char32_t character) {
  if (character < 0x80) return std::string(1, static_cast<char>(character));
  if (IsC1Control(character)) return std::nullopt;
  std::optional<std::string> code = code_page.Encode(character);
  if (!code || code->empty() || !ReadsBackAs(code_page, *code, character)) return std::nullopt;
  return code;
}

// The characters of `all` that `number` holds neither as they are nor
// (`plain`) by a plain equivalent; nullopt when the host cannot convert it.
std::optional<CharacterLines> Lacking(int number, const CharacterLines& all, bool plain) {
  std::unique_ptr<CodePage> code_page = OpenCodePage(number);
  if (!code_page) return std::nullopt;
  CharacterLines lacking;
  for (const auto& [character, lines] : all) {
    if (CodeOf(*code_page, character) || (plain && PlainEquivalent(character))) continue;
    lacking[character] = lines;
  }
  return lacking;
}

std::vector<int> SupportedCodePageNumbers() {
  std::vector<int> numbers;
  for (const CodePageRange& range : kSupportedCodePages) {
    for (int number = range.first; number <= range.last; ++number) numbers.push_back(number);
  }
  return numbers;
}

// What to do about a text (its characters beyond ASCII on their lines)
// that the package's code page cannot hold: the code pages that hold it,
// as it is or with --transliterate (`transliterating`: already given), or
// the characters that stand in the way in the one that holds the most.
std::string WayForward(const CharacterLines& characters, bool transliterating) {
  std::vector<std::string> holding, holding_plain;
  std::optional<CharacterLines> fewest_lacking;
  int fewest_page = 0;
  for (int number : SupportedCodePageNumbers()) {
    const std::optional<CharacterLines> lacking = Lacking(number, characters, false);
    const std::optional<CharacterLines> lacking_plain = Lacking(number, characters, true);
    if (!lacking || !lacking_plain) continue;
    if (lacking->empty()) holding.push_back(std::to_string(number));
    if (lacking_plain->empty()) holding_plain.push_back(std::to_string(number));
    if (!fewest_lacking || lacking_plain->size() < fewest_lacking->size()) {
      fewest_lacking = lacking_plain;
      fewest_page = number;
    }
  }
  auto pages = [](const std::vector<std::string>& numbers) {
    return (numbers.size() == 1 ? "code page " : "code pages ") + Listed(numbers);
  };
  const std::string plainly =
      "with --transliterate (dashes, curly quotes and the like written plainly) ";
  const std::string choose = "give the one your users' Windows runs with --codepage";
  const bool more_with_plain = !transliterating && holding_plain.size() > holding.size();
  if (!holding.empty()) {
    return pages(holding) + (holding.size() == 1 ? " holds" : " hold") + " the whole text" +
           (more_with_plain ? ", and " + plainly + pages(holding_plain) +
                                  (holding_plain.size() == 1 ? " does" : " do")
                            : "") +
           ": " + choose + (more_with_plain ? " (and --transliterate for the latter)" : "");
  }
  if (!holding_plain.empty()) {
    return "no code page saverpack writes holds the whole text as it is; " +
           (transliterating ? std::string("with --transliterate ") : plainly) +
           pages(holding_plain) + (holding_plain.size() == 1 ? " does" : " do") + ": " + choose +
           (transliterating ? "" : ", and --transliterate");
  }
  std::vector<std::string> standing;
  if (fewest_lacking) {
    for (const auto& [character, lines] : *fewest_lacking) {
      standing.push_back(Shown(character) + " (" + LinesText(lines) + ")");
    }
  }
  if (standing.empty()) return "no code page saverpack writes holds the whole text";
  return "no code page saverpack writes holds the whole text, even with --transliterate; code "
         "page " + std::to_string(fewest_page) + ", which holds the most of it, lacks " +
         Listed(standing) + ": write those another way";
}

}  // namespace

std::optional<Failure> PackageCodePage::Open(std::optional<int> number, PackageCodePage& opened) {
  opened = PackageCodePage();
  if (!number) return std::nullopt;
  opened.code_page_ = OpenCodePage(*number);
  if (!opened.code_page_) {
    return Failure{kExitBadInput,
                   "code page " + std::to_string(*number) + " cannot be converted on this system"};
  }
  opened.number_ = number;
  return std::nullopt;
}

std::optional<Failure> PackageCodePage::EncodeText(std::string_view text, std::string_view what,
                                                   std::string& bytes) {
  return Encode(text, false, what, bytes);
}

std::optional<Failure> PackageCodePage::EncodeFile(std::string_view contents, std::string_view what,
                                                   std::string& bytes) {
  return Encode(contents, true, what, bytes);
}

std::optional<Failure> PackageCodePage::Encode(std::string_view source, bool file,
                                               std::string_view what, std::string& bytes) {
  if (!code_page_) {
    if (std::optional<UnicodeProblem> nul = FindNulBytes(source)) {
      return Failure{kExitBadInput, LinePrefix(what, nul->line) + nul->message};
    }
    bytes.assign(source);
    return std::nullopt;
  }
  std::u32string characters;
  std::optional<UnicodeProblem> problem =
      file ? ReadUnicode(source, characters) : ReadUtf8(source, characters);
  if (problem) {
    return Failure{kExitBadInput, LinePrefix(what, problem->line) + problem->message +
                                      "; write it in UTF-8, or give --codepage none to store "
                                      "bytes already in the package's code page"};
  }
  std::string encoded;
  CharacterLines beyond_ascii, replaced;
  std::optional<size_t> first_lacking;
  int first_lacking_line = 0;
  // The line of characters[i], counted as LineAt counts it, as the loop goes.
  int line = 1;
  for (size_t i = 0; i < characters.size(); ++i) {
    const char32_t character = characters[i];
    if (i > 0 && (characters[i - 1] == '\n' || (characters[i - 1] == '\r' && character != '\n'))) {
      ++line;
    }
    if (character < 0x80) {
      encoded += static_cast<char>(character);
      continue;
    }
    AddLine(beyond_ascii, character, line);
    std::optional<std::string> code = CodeOf(*code_page_, character);
    if (!code && transliterate_) {
      if (std::optional<std::string_view> plain = PlainEquivalent(character)) {
        code = std::string(*plain);
        AddLine(replaced, character, line);
      }
    }
    if (!code) {
      if (!first_lacking) {
        first_lacking = i;
        first_lacking_line = line;
      }
      continue;
    }
    encoded += *code;
  }
  if (first_lacking) {
    const char32_t character = characters[*first_lacking];
    return Failure{kExitBadInput,
                   LinePrefix(what, first_lacking_line) + Shown(character) +
                       " has no code in code page " + std::to_string(*number_) +
                       (transliterate_ ? " and --transliterate knows no plain equivalent" : "") +
                       "; " + WayForward(beyond_ascii, transliterate_)};
  }
  for (const auto& [character, lines] : replaced) {
    replacements_.push_back(std::string(what) + ": " + Shown(character) + " written as \"" +
                            std::string(*PlainEquivalent(character)) + "\" (" +
                            LinesText(lines) + ")");
  }
  // CR and LF are never the second byte of a double-byte character.
  bytes = file ? scrsetup::WithCrLfLines(encoded) : std::move(encoded);
  return std::nullopt;
}

std::u32string PackageCodePage::Decode(std::string_view bytes) {
  std::u32string characters;
  for (size_t at = 0; at < bytes.size();) {
    auto byte = static_cast<uint8_t>(bytes[at]);
    std::optional<char32_t> character;
    size_t length = 1;
    if (byte < 0x80) {
      character = byte;
    } else if (code_page_) {
      character = code_page_->Decode(bytes.substr(at, 1));
      if (!character && at + 1 < bytes.size()) {
        character = code_page_->Decode(bytes.substr(at, 2));
        length = 2;
      }
    }
    if (!character || IsC1Control(*character)) {
      characters += ByteMark(byte);
      at += 1;
    } else {
      characters += *character;
      at += length;
    }
  }
  return characters;
}

}  // namespace saverpack
