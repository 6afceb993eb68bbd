// Whether a Wine can run a 32-bit (x86) package, as far as that can be told
// before any prefix is made (which takes a quarter of a minute): a Wine
// before version 9 runs 32-bit programs only through its 32-bit loader
// ("wine" beside "wine64", Debian's wine32); from version 9 on it may run
// them in WoW64 mode, which only a run in a prefix tells.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace saverpack {

// The major version of a `wine --version` line ("wine-8.0" -> 8, "wine-10.0
// (Debian 10.0~repack-6)" -> 10); nullopt for any other text.
std::optional<int> WineMajorVersion(std::string_view version_line);

// Whether the file at `path` is a 32-bit ELF program.
bool IsElf32Program(const std::string& path);

// Why `wine` surely cannot run 32-bit Windows programs, with what to do;
// nullopt when it can or only a prefix can tell.
std::optional<std::string> WineLacks32Bit(const std::string& wine);

}  // namespace saverpack
