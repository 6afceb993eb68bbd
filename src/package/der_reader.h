// Walking DER (the distinguished encoding of ASN.1), as a certificate table's
// PKCS#7 signed data is written: one element after another, each a tag, a
// definite length and its content. Nothing is copied; every view points
// into the bytes given. Bytes that are not DER (an indefinite or overlong
// length, a length past the end) end the walk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scrsetup {

// The tags a signature's structures use.
inline constexpr uint8_t kDerInteger = 0x02;
inline constexpr uint8_t kDerOctetString = 0x04;
inline constexpr uint8_t kDerObjectIdentifier = 0x06;
inline constexpr uint8_t kDerSequence = 0x30;
inline constexpr uint8_t kDerSet = 0x31;
// A context-specific, constructed tag: [0] is 0xa0.
inline constexpr uint8_t DerContextTag(uint8_t number) { return static_cast<uint8_t>(0xa0 | number); }

struct DerElement {
  uint8_t tag = 0;
  std::string_view content;  // the bytes after the length
  std::string_view whole;    // tag, length and content
};

class DerReader {
 public:
  explicit DerReader(std::string_view bytes) : rest_(bytes) {}

  // The next element; nullopt at the end or when the bytes are not DER.
  std::optional<DerElement> Next();
  // The next element if it has `tag`, which it then passes; nullopt, passing
  // nothing, otherwise.
  std::optional<DerElement> NextIf(uint8_t tag);
  // The next element if it has `tag`; nullopt otherwise, and the walk ends.
  std::optional<DerElement> Expect(uint8_t tag);
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::optional<DerElement> Peek() const;
  std::string_view rest_;
};

// The reader of the element's content.
inline DerReader Inside(const DerElement& element) { return DerReader(element.content); }

// An object identifier's content in dotted form ("1.2.840.113549.1.7.2");
// empty when it is not a well-formed identifier.
std::string DottedObjectIdentifier(std::string_view content);

}  // namespace scrsetup
