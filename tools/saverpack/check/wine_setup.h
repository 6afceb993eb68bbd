// How a throwaway Wine prefix and its display are set up: the facts that
// saverpack check (wine_session.h), the end-to-end tests and the benchmarks
// (tests/e2e/lib/wine.sh, through the wine_setup program) share, written
// once here.
#pragma once

#include <string>
#include <vector>

namespace saverpack {

// The screen of an own Xvfb unless a caller asks for another.
inline constexpr char kXvfbScreen[] = "1024x768x24";

// The arguments of an Xvfb (after the program) that picks a free display
// and writes its number to the file descriptor `display_fd` once ready, with
// `screen` ("1024x768x24"). It takes no TCP connections and never resets:
// by default the server resets whenever its last client leaves (an xdotool
// call, a Windows program's last window) and drops a client connecting at
// that moment, and Wine's desktop process then has no display, so a
// program's windows are never shown.
std::vector<std::string> XvfbArguments(int display_fd, const std::string& screen = kXvfbScreen);

// The environment (NAME=VALUE) of Wine in prefix `prefix` with home folder
// `home`: quiet, no menu entries, no Mono or Gecko installers, nothing
// written outside `home`.
std::vector<std::string> WineEnvironment(const std::string& prefix, const std::string& home);

// The arguments of `wine` (after the program) that make a crashing program
// end instead of waiting for someone at Wine's crash dialog.
std::vector<std::string> NoCrashDialogCommand();

// Replaces each link below the prefix's drive_c/users/*/ (Wine links the
// profile's Desktop, Documents... to HOME) by an empty real folder, so what
// a program puts there stays inside the prefix.
void MakeProfileFoldersReal(const std::string& prefix);

}  // namespace saverpack
