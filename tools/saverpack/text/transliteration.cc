#include "saverpack/text/transliteration.h"

namespace saverpack {
namespace {

// One table entry: a code point and the text written in its place. An empty text means the
// character is dropped.
struct Replacement {
  char32_t character;
  std::string_view plain;
};

// The entries are not sorted by code point, so only a linear scan finds them. Each code point
// appears once, so the order of entries never changes a result.
constexpr Replacement kReplacements[] = {
    {0x00A0, " "},   {0x00A9, "(c)"}, {0x00AB, "<<"},  {0x00AD, ""},    {0x00AE, "(R)"},
    {0x00B7, "."},   {0x00BB, ">>"},  {0x00D7, "x"},   {0x2002, " "},   {0x2003, " "},
    {0x2004, " "},   {0x2005, " "},   {0x2006, " "},   {0x2007, " "},   {0x2008, " "},
    {0x2009, " "},   {0x200A, " "},   {0x200B, ""},    {0x200C, ""},    {0x200D, ""},
    {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x2014, "-"},
    {0x2015, "-"},   {0x2018, "'"},   {0x2019, "'"},   {0x201A, "'"},   {0x201B, "'"},
    {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""},  {0x2022, "*"},
    {0x2026, "..."}, {0x2032, "'"},   {0x2033, "\""},  {0x2039, "<"},   {0x203A, ">"},
    {0x2043, "-"},   {0x202F, " "},   {0x205F, " "},   {0x2060, ""},    {0x20AC, "EUR"},
    {0x2122, "(TM)"}, {0x2190, "<-"}, {0x2192, "->"},  {0x2212, "-"},   {0x2264, "<="},
    {0x2265, ">="},  {0x2260, "!="},  {0xFEFF, ""},
};

}  // namespace

// Scans front to back and returns the first match. The views it returns point at string literals,
// so they stay valid for the whole run.
std::optional<std::string_view> PlainEquivalent(char32_t character) {
  for (const Replacement& replacement : kReplacements) {
    if (replacement.character == character) return replacement.plain;
  }
  return std::nullopt;
}

}  // namespace saverpack
