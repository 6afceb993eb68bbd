/*
 * Tells, before any prefix is made, whether a Wine surely cannot run 32-bit programs.
 * WineLacks32Bit runs `wine --version` and reads the major version with WineMajorVersion. For a
 * Wine before version 9, it then looks for a 32-bit ELF "wine" in the same folder with
 * IsElf32Program. Every doubtful case gives nullopt: no line, a line that cannot be parsed,
 * version 9 or later, or a loader that is found.
 */
#include "saverpack/check/wine_architecture.h"

#include <charconv>
#include <chrono>

#include "saverpack/host/host_file.h"
#include "saverpack/host/host_path.h"
#include "saverpack/host/host_process.h"
#include "saverpack/host/failure.h"

namespace saverpack {
namespace {

// The first Wine that may run 32-bit programs without a 32-bit loader.
constexpr int kFirstWow64Version = 9;

}  // namespace

std::optional<int> WineMajorVersion(std::string_view version_line) {
  constexpr std::string_view kPrefix = "wine-";
  // A different prefix, such as "wine64-8.0" or "Wine 8.0", is rejected here.
  if (version_line.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const char* start = version_line.data() + kPrefix.size();
  const char* end = version_line.data() + version_line.size();
  int major = 0;
  // from_chars stops at the first non-digit, so "wine-8.0" gives 8; "wine-" and "wine-x" yield no
  // digits and give nullopt.
  const auto [after, error] = std::from_chars(start, end, major);
  if (error != std::errc() || after == start) return std::nullopt;
  return major;
}

bool IsElf32Program(const std::string& path) {
  std::unique_ptr<StdioFile> file = OpenForReading(path);
  char header[5] = {};
  // The first four bytes must be the ELF magic and the fifth is the ELF class, 1 for 32-bit; a
  // missing file or one shorter than five bytes gives false.
  return file && file->Read(header, sizeof(header)) == sizeof(header) &&
         std::string_view(header, 4) == "\x7f" "ELF" && header[4] == 1;
}

std::optional<std::string> WineLacks32Bit(const std::string& wine) {
  StartOptions options;
  options.capture_output = true;
  ChildProgram version = StartProgram({wine, "--version"}, options);
  const std::optional<std::string> line = version.ReadLine(std::chrono::seconds(30));
  version.Wait(std::chrono::seconds(5));
  // No output line within 30 seconds, or a line that cannot be parsed, leaves the question to a
  // prefix.
  const std::optional<int> major = line ? WineMajorVersion(*line) : std::nullopt;
  if (!major || *major >= kFirstWow64Version) return std::nullopt;
  // When `wine` is itself the 32-bit loader, this path names that same program, so it passes.
  if (IsElf32Program(JoinPath(FolderOf(wine), "wine"))) return std::nullopt;
  return Quoted(wine) + " (" + *line + ") cannot run this 32-bit (x86) package: a Wine before " +
         "version 9 needs its 32-bit loader, and there is none beside it. Install one that runs "
         "32-bit programs (Debian: dpkg --add-architecture i386 and apt-get install wine32, or "
         "Wine 9 or later in WoW64 mode) and give it with --wine, or check an x64 package "
         "(build --arch x64)";
}

}  // namespace saverpack
