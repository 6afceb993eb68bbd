/*
 * Splits a command line into the arguments CommandLine keeps. NextArgument skips separators and
 * leading pairs of double quotes, then copies characters up to a separator or a NUL, dropping the
 * quotes around quoted stretches. The constructor always stores argument 0 and stops at the first
 * argument that comes out empty. Arg, HasSwitch and TakeOption then read or edit that one vector,
 * and the switch test compares a trimmed, lowered argument.
 */
#include "entry/command_line.h"

#include "lang/text.h"

namespace scrsetup {
namespace {

// Code 0 is left out on purpose: a NUL ends an argument in the loop below without being skipped as
// a separator.
bool IsSeparator(char c) {
  auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

// Reads the argument starting at `pos` into `argument` and returns the
// position after it.
size_t NextArgument(std::string_view line, size_t pos, std::string& argument) {
  argument.clear();
  for (;;) {
    while (pos < line.size() && IsSeparator(line[pos])) ++pos;
    // For example `""x` skips the pair and reads x. A lone quote at the start is left to the
    // quoted-stretch branch below.
    if (pos + 1 < line.size() && line[pos] == '"' && line[pos + 1] == '"') {
      pos += 2;
    } else {
      break;
    }
  }
  // A NUL stops here and stays at pos, so the next call reads an empty argument there and the list
  // ends.
  while (pos < line.size() && line[pos] != '\0' && !IsSeparator(line[pos])) {
    if (line[pos] == '"') {
      ++pos;
      while (pos < line.size() && line[pos] != '\0' && line[pos] != '"') argument += line[pos++];
      // An unclosed quote takes everything up to the end of the line or a NUL.
      if (pos < line.size() && line[pos] == '"') ++pos;
    } else {
      argument += line[pos++];
    }
  }
  return pos;
}

}  // namespace

CommandLine::CommandLine(std::string_view full_command_line) {
  std::string argument;
  size_t pos = NextArgument(full_command_line, 0, argument);
  // Argument 0 is stored even when empty, so Count never drops below zero.
  arguments_.push_back(argument);
  for (;;) {
    pos = NextArgument(full_command_line, pos, argument);
    if (argument.empty()) break;
    arguments_.push_back(argument);
  }
}

CommandLine::CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
  // Keeps the same rule for a given vector: there is always an argument 0.
  if (arguments_.empty()) arguments_.emplace_back();
}

const std::string& CommandLine::Arg(int index) const {
  // Both negative indexes and indexes past the end get the empty none_.
  if (index < 0 || index >= static_cast<int>(arguments_.size())) return none_;
  return arguments_[index];
}

bool CommandLine::HasSwitch(std::string_view switch_text) const {
  if (Count() == 0) return false;
  return IsSwitch(Arg(1), switch_text);
}

bool CommandLine::IsSwitch(const std::string& argument, std::string_view switch_text) {
  return AsciiLower(TrimControls(argument)) == switch_text;
}

std::optional<std::string> CommandLine::TakeOption(std::string_view switch_text) {
  // Starts at 1 so the program's name is never taken. The bound i + 1 < size needs a value after
  // the switch, so a switch standing last is left in place. For example, ["s", "-quiet", "-log",
  // "f"] loses the entries at 2 and 3 and returns "f".
  for (size_t i = 1; i + 1 < arguments_.size(); ++i) {
    if (!IsSwitch(arguments_[i], switch_text)) continue;
    std::string value = arguments_[i + 1];
    arguments_.erase(arguments_.begin() + static_cast<std::ptrdiff_t>(i),
                     arguments_.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    return value;
  }
  return std::nullopt;
}

}  // namespace scrsetup
