// The usual plain equivalents of typographic characters a code page may
// lack: dashes, curly quotes, the ellipsis, the special spaces, a few
// symbols. `--transliterate` writes a character this way only where the
// package's code page has no code for it.
#pragma once

#include <optional>
#include <string_view>

namespace saverpack {

// The ASCII text that stands in for `character` ("-" for U+2013 EN DASH,
// "..." for U+2026, "" for a zero-width space); nullopt when it has none.
std::optional<std::string_view> PlainEquivalent(char32_t character);

}  // namespace saverpack
