// How the program meets its caller on each host: its arguments, its text
// output and its own file's path, all UTF-8 inside the tool. On Linux both pass as they are
// (host_program_posix.cc). On Windows (host_program_win32.cc) the arguments
// come from the wide command line, so any character arrives whatever the
// system's ANSI code page, and text for a console window is written as
// wide characters; redirected output stays UTF-8. The program's own path
// is /proc/self/exe's target on Linux, GetModuleFileNameW's on Windows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace saverpack {

// The arguments after the program's name, in UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Writes UTF-8 `text` to `stream` (stdout or stderr) and flushes it; false
// when it cannot be written completely.
bool WriteText(std::FILE* stream, std::string_view text);

// Whether `stream` goes to a terminal (a console window on Windows), not
// to a file or pipe.
bool IsTerminal(std::FILE* stream);

// The full path of the running program's file, in UTF-8; empty when the
// host cannot tell.
std::string ProgramFilePath();

// `path` quoted for the host's shell as one word: in single quotes for sh,
// in double quotes for cmd (a Windows path holds no double quote).
std::string ShellQuoted(std::string_view path);

// The most of a command's output kept: its last 64 KiB.
inline constexpr size_t kMaxCommandOutput = size_t{64} << 10;

// Appends `count` bytes to `output`, keeping only its last kMaxCommandOutput.
inline void AppendKeepingTail(std::string& output, const char* data, size_t count) {
  output.append(data, count);
  if (output.size() > kMaxCommandOutput) output.erase(0, output.size() - kMaxCommandOutput);
}

// What RunShellCommand returns for a command that had not ended in time.
inline constexpr int kCommandTimedOut = -2;

// Runs `command` through the host's shell (sh -c on Linux, cmd /c on
// Windows) and waits for it, at most `timeout_seconds`; `output` gets the
// last kMaxCommandOutput bytes of what it wrote to its standard output and
// error. A command still running then is ended with everything it started
// (its process group, or its job object on Windows). Its exit status, -1
// when it could not be run or ended by a signal, kCommandTimedOut when it
// was ended for taking too long.
int RunShellCommand(const std::string& command, std::string& output, uint32_t timeout_seconds);

}  // namespace saverpack
