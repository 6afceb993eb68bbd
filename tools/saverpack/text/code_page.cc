/*
 * Answers membership and formats kSupportedCodePages for messages.
 */
#include "saverpack/text/code_page.h"

namespace saverpack {

bool IsSupportedCodePage(int number) {
  for (const CodePageRange& range : kSupportedCodePages) {
    if (number >= range.first && number <= range.last) return true;
  }
  return false;
}

std::string SupportedCodePagesText() {
  std::string text;
  for (const CodePageRange& range : kSupportedCodePages) {
    if (!text.empty()) text += ", ";
    text += std::to_string(range.first);
    // A one-number range shows a single number; {1250, 1258} reads "1250 to 1258".
    if (range.last != range.first) text += " to " + std::to_string(range.last);
  }
  return text;
}

}  // namespace saverpack
