// The run flags, fixed by program entry from the command line before the
// wizard window exists and read by every later step, the switches that set
// them and the exit codes a run ends with (what a caller of the installer,
// such as a winget manifest, relies on), and the application title. Part of
// the bottom layer: every layer, and the authoring tool, may include it.
#pragma once

#include <string>
#include <string_view>

namespace scrsetup {

struct RunFlags {
  // "-silent": no wizard window, the installation starts at once, and errors
  // end the run without a message box.
  bool SilentMode = false;
  // "-quiet": an uninstaller asks nothing and shows nothing. A setup package
  // takes it as "-silent" (SilentMode and SilentFolder are set with it).
  bool QuietMode = false;
  // "-previewonly": the wizard runs through its pages, but nothing on the
  // machine is created, written or removed.
  bool PreviewOnlyMode = false;
  // "-silent FOLDER": the folder to install into instead of the package's
  // default one; empty when none was given (and always outside SilentMode).
  std::string SilentFolder;
};

// The switches, as the command line spells them (any letter case).
inline constexpr std::string_view kSilentSwitch = "-silent";
inline constexpr std::string_view kQuietSwitch = "-quiet";
inline constexpr std::string_view kPreviewOnlySwitch = "-previewonly";

// Exit codes of a run. Only silent runs end with a failure code; every other
// run ends with 0, whatever happened.
enum ExitCode {
  kExitOk = 0,
  // The package cannot be read or is damaged.
  kExitPackageUnreadable = 1,
  // The destination could not take the screensaver: a folder that cannot be
  // made or written, a failed copy.
  kExitInstallFailed = 2,
};

// The application title: caption of the application's own message boxes.
inline constexpr const char* kApplicationTitle = "Screensaver Setup";

}  // namespace scrsetup
