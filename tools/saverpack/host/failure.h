// How a saverpack command ends when it cannot do its work: the exit status
// and the message for stderr. Commands return std::optional<Failure>, empty
// on success; nothing in the tool throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace saverpack {

// The command line itself is wrong: unknown or missing option, bad value.
inline constexpr int kExitUsage = 2;
// An input that cannot make a package (text too long, file missing or too
// large, stub already a package), a file that is not a package, or a failed
// read or write.
inline constexpr int kExitBadInput = 1;

struct Failure {
  int exit_code = kExitBadInput;
  std::string message;  // one or more lines, without the program name
};

// A failure for bad input (exit status 1) with `message`.
inline Failure BadInput(std::string message) { return Failure{kExitBadInput, std::move(message)}; }

// `text` in single quotes, as messages name files, options and values.
inline std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted += text;
  quoted += '\'';
  return quoted;
}

// "a", "a and b", "a, b and c": items as a message lists them.
inline std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// A usage failure of `command` ("build"): the problem, then where to find
// the command's usage.
inline Failure UsageFailure(std::string_view command, const std::string& problem) {
  return Failure{kExitUsage, std::string(command) + ": " + problem + "\nRun 'saverpack " +
                                 std::string(command) + " --help' for usage."};
}

}  // namespace saverpack
