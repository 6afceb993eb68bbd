/*
 * Turns a deferred-deletion request into the copy's quoted parameters and reads a split command
 * line back into one. Both keep the same order: the file, then "-same" with identity and title,
 * then caption and text.
 */
#include "uninstall/deferred_deletion.h"

namespace scrsetup {
namespace {

constexpr char kSwitch[] = "-delfile";
constexpr char kSameSwitch[] = "-same";

// Appends " VALUE", VALUE in double quotes.
void AppendQuoted(std::string& parameters, const std::string& value) {
  parameters += " \"";
  parameters += value;
  parameters += '"';
}

}  // namespace

std::string EncodeDeferredDeletion(const DeferredDeletion& request) {
  std::string parameters = kSwitch;
  AppendQuoted(parameters, request.file);
  // Written only with an identity, just as decoding takes "-same" only when its first value is not
  // empty.
  if (!request.identity.empty()) {
    parameters += ' ';
    parameters += kSameSwitch;
    AppendQuoted(parameters, request.identity);
    AppendQuoted(parameters, request.title);
  }
  if (request.show_message) {
    AppendQuoted(parameters, request.caption);
    AppendQuoted(parameters, request.text);
  }
  return parameters;
}

std::optional<DeferredDeletion> DecodeDeferredDeletion(const std::vector<std::string>& arguments) {
  if (arguments.size() < 3 || arguments[1] != kSwitch) return std::nullopt;
  DeferredDeletion request;
  request.file = arguments[2];
  size_t next = 3;
  // With "-same" and an empty identity, `next` stays 3; six arguments then are not 3 + 2, so no
  // message is read.
  if (arguments.size() >= 6 && arguments[3] == kSameSwitch && !arguments[4].empty()) {
    request.identity = arguments[4];
    request.title = arguments[5];
    next = 6;
  }
  // For example "prog -delfile F -same I T C X" has 8 arguments, 6 + 2, so C and X become the
  // message.
  if (arguments.size() == next + 2) {
    request.show_message = true;
    request.caption = arguments[next];
    request.text = arguments[next + 1];
  }
  return request;
}

}  // namespace scrsetup
