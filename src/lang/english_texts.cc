/*
 * Defines, once, the character arrays that english_texts.h declares extern, and checks at compile
 * time that no text appears twice.
 */
#include "lang/english_texts.h"

namespace scrsetup {
namespace english_texts_detail {

// sizeof(text) counts the closing NUL, matching the array size the header declares; the header's
// string_view length is one less.
#define SCRSETUP_DEFINE_ENGLISH_TEXT(name, text) const char name##Chars[sizeof(text)] = text;
SCRSETUP_ENGLISH_TEXTS(SCRSETUP_DEFINE_ENGLISH_TEXT)
#undef SCRSETUP_DEFINE_ENGLISH_TEXT

// The same texts as literals, where the compiler can read them.
#define SCRSETUP_LIST_ENGLISH_LITERAL(name, text) std::string_view(text),
constexpr auto kLiterals =
    std::to_array<std::string_view>({SCRSETUP_ENGLISH_TEXTS(SCRSETUP_LIST_ENGLISH_LITERAL)});
#undef SCRSETUP_LIST_ENGLISH_LITERAL

constexpr bool AllDistinct() {
  for (size_t i = 0; i < kLiterals.size(); ++i) {
    for (size_t j = i + 1; j < kLiterals.size(); ++j) {
      if (kLiterals[i] == kLiterals[j]) return false;
    }
  }
  return true;
}
static_assert(AllDistinct(), "an English text is listed twice");

}  // namespace english_texts_detail
}  // namespace scrsetup
