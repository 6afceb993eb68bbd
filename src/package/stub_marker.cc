/*
 * Reads the word list a stub carries after its marker and tests words against it: StubFeatureList
 * cuts the list out of the program bytes, and StubHasFeature is then asked about that list.
 */
#include "package/stub_marker.h"

#include <cstddef>

namespace scrsetup {

std::optional<std::string_view> StubFeatureList(std::string_view program) {
  constexpr size_t kMaxListLength = 256;
  const size_t at = program.find(kStubMarkerPrefix);
  if (at == std::string_view::npos) return std::nullopt;
  // The NUL is looked for only in the 256 bytes after the prefix.
  const std::string_view rest =
      program.substr(at + kStubMarkerPrefix.size()).substr(0, kMaxListLength);
  const size_t end = rest.find('\0');
  if (end == std::string_view::npos) return std::nullopt;
  return rest.substr(0, end);
}

bool StubHasFeature(std::string_view feature_list, std::string_view word) {
  while (!feature_list.empty()) {
    const size_t comma = feature_list.find(',');
    // A segment must equal the whole word, so "lzma2" never matches "lzma". An empty segment
    // between two commas is compared and passed over.
    if (feature_list.substr(0, comma) == word) return true;
    if (comma == std::string_view::npos) break;
    feature_list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace scrsetup
