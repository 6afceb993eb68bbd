// wine_setup: the Wine prefix and display facts of check/wine_setup.h for
// the shell (tests/e2e/lib/wine.sh, used by the end-to-end tests and the
// benchmarks), so that they and saverpack check set Wine up alike.
//
//   wine_setup environment PREFIX HOME   NAME=VALUE lines of Wine's environment
//   wine_setup xvfb FD [SCREEN]          Xvfb's arguments, one a line
//   wine_setup no-crash-dialog           wine's arguments that turn the crash dialog off, one a line
//   wine_setup real-profile-folders PREFIX
//                                        the profile's links to HOME made real folders
//
// Exit status 2 on a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "saverpack/check/wine_setup.h"

namespace {

int PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string command = args.empty() ? "" : args[0];
  if (command == "environment" && args.size() == 3) return PrintLines(saverpack::WineEnvironment(args[1], args[2]));
  if (command == "xvfb" && (args.size() == 2 || args.size() == 3) && !args[1].empty() &&
      args[1].find_first_not_of("0123456789") == std::string::npos) {
    return PrintLines(saverpack::XvfbArguments(std::stoi(args[1]), args.size() == 3 ? args[2] : saverpack::kXvfbScreen));
  }
  if (command == "no-crash-dialog" && args.size() == 1) return PrintLines(saverpack::NoCrashDialogCommand());
  if (command == "real-profile-folders" && args.size() == 2) {
    saverpack::MakeProfileFoldersReal(args[1]);
    return 0;
  }
  std::fprintf(stderr,
               "usage: wine_setup environment PREFIX HOME\n"
               "       wine_setup xvfb FD [SCREEN]\n"
               "       wine_setup no-crash-dialog\n"
               "       wine_setup real-profile-folders PREFIX\n");
  return 2;
}
