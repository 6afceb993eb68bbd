#include "package/der_reader.h"

namespace scrsetup {

std::optional<DerElement> DerReader::Peek() const {
  if (rest_.size() < 2) return std::nullopt;
  const auto tag = static_cast<uint8_t>(rest_[0]);
  // High tag numbers (0x1f) never occur in a signature.
  if ((tag & 0x1f) == 0x1f) return std::nullopt;
  size_t length = static_cast<uint8_t>(rest_[1]);
  size_t header = 2;
  if (length & 0x80) {
    const size_t digits = length & 0x7f;
    // 0x80 is the indefinite length, which DER does not have; four bytes of
    // length are more than any table holds.
    if (digits == 0 || digits > 4 || rest_.size() < 2 + digits) return std::nullopt;
    length = 0;
    for (size_t i = 0; i < digits; ++i) length = (length << 8) | static_cast<uint8_t>(rest_[2 + i]);
    header += digits;
  }
  if (length > rest_.size() - header) return std::nullopt;
  return DerElement{tag, rest_.substr(header, length), rest_.substr(0, header + length)};
}

std::optional<DerElement> DerReader::Next() {
  std::optional<DerElement> element = Peek();
  rest_ = element ? rest_.substr(element->whole.size()) : std::string_view();
  return element;
}

std::optional<DerElement> DerReader::NextIf(uint8_t tag) {
  std::optional<DerElement> element = Peek();
  if (!element || element->tag != tag) return std::nullopt;
  rest_ = rest_.substr(element->whole.size());
  return element;
}

std::optional<DerElement> DerReader::Expect(uint8_t tag) {
  std::optional<DerElement> element = NextIf(tag);
  if (!element) rest_ = {};
  return element;
}

std::string DottedObjectIdentifier(std::string_view content) {
  if (content.empty() || (static_cast<uint8_t>(content.back()) & 0x80)) return {};
  std::string dotted;
  uint64_t value = 0;
  bool first = true;
  for (const char byte : content) {
    const auto bits = static_cast<uint8_t>(byte);
    if (value > (uint64_t{1} << 56)) return {};
    value = (value << 7) | (bits & 0x7f);
    if (bits & 0x80) continue;
    if (first) {
      // The first number holds the first two arcs: 40 * first + second.
      const uint64_t top = value < 40 ? 0 : value < 80 ? 1 : 2;
      dotted = std::to_string(top);
      value -= top * 40;
      first = false;
    }
    dotted += '.';
    dotted += std::to_string(value);
    value = 0;
  }
  return dotted;
}

}  // namespace scrsetup
