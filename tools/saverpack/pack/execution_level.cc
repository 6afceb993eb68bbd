/*
 * Rewrites the stub's requested execution level by plain text search over its bytes, refusing
 * before any change unless the search finds exactly one "highestAvailable" element.
 */
#include "saverpack/pack/execution_level.h"

#include <string_view>

namespace saverpack {
namespace {

constexpr std::string_view kHighest = "<requestedExecutionLevel level=\"highestAvailable\"";
constexpr std::string_view kInvoker = "<requestedExecutionLevel level=\"asInvoker\"";

}  // namespace

std::optional<std::string> RequestAsInvoker(std::string& stub) {
  const size_t at = stub.find(kHighest);
  if (at == std::string::npos) {
    return "its manifest asks for no \"highestAvailable\" execution level to change";
  }
  if (stub.find(kHighest, at + 1) != std::string::npos) {
    return "it holds more than one manifest execution level";
  }
  std::string replacement(kInvoker);
  // "asInvoker" is 7 characters shorter than "highestAvailable", so 7 blanks follow the closing
  // quote and the length is unchanged.
  replacement.resize(kHighest.size(), ' ');
  stub.replace(at, kHighest.size(), replacement);
  return std::nullopt;
}

}  // namespace saverpack
