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
  // "-quiet": nothing is asked and nothing shown, in setup and uninstaller
  // mode alike. A setup package takes it as "-silent" (SilentMode and
  // SilentFolder are set with it) and, besides, leaves the "install" verb
  // out: the system's choice of screensaver and its settings stay as they
  // were, and no window (not even the Screen Saver settings) appears.
  bool QuietMode = false;
  // "-previewonly": the wizard runs through its pages, but nothing on the
  // machine is created, written or removed.
  bool PreviewOnlyMode = false;
  // "-silent FOLDER": the folder to install into instead of the package's
  // default one; empty when none was given (and always outside SilentMode).
  std::string SilentFolder;
  // "-log FILE", in any position: the file the run's log is appended to;
  // empty for no log.
  std::string LogPath;
  // "-?" or "-help": the switches and exit codes are shown, nothing else runs.
  bool HelpRequested = false;
  // "-select", read by an uninstaller only: its installation's screensaver
  // is handed to the "install" verb again, nothing is removed.
  bool SelectMode = false;
};

// The switches, as the command line spells them (any letter case).
inline constexpr std::string_view kSilentSwitch = "-silent";
inline constexpr std::string_view kQuietSwitch = "-quiet";
inline constexpr std::string_view kPreviewOnlySwitch = "-previewonly";
inline constexpr std::string_view kLogSwitch = "-log";
inline constexpr std::string_view kHelpSwitch = "-help";
inline constexpr std::string_view kShortHelpSwitch = "-?";
inline constexpr std::string_view kSelectSwitch = "-select";

// Exit codes of a run. Only silent runs ("-silent", "-quiet") end with a
// code other than 0; every other run ends with 0, whatever happened.
enum ExitCode {
  kExitOk = 0,
  // The package cannot be read or is damaged; or a removal could neither
  // delete the screensaver file nor schedule its deletion (nothing removed).
  kExitPackageUnreadable = 1,
  // The destination could not take the screensaver: a folder that cannot be
  // made or written, a failed copy, an earlier file that stays held.
  kExitInstallFailed = 2,
  // The run finished, but a file is only scheduled for deletion at the next
  // restart (the code deployment tools read as "restart required").
  kExitRestartRequired = 3010,
};

// What "-help" lists: each switch with its arguments, and each exit code,
// with a line of explanation.
struct HelpLine {
  std::string_view term;
  std::string_view meaning;
};
inline constexpr HelpLine kSwitchHelp[] = {
    {"-silent [FOLDER]", "install without the wizard, into FOLDER or the usual folder"},
    {"-quiet [FOLDER]", "as -silent, and open nothing: no window at all; "
                        "an uninstaller removes without asking"},
    {"-previewonly", "show the wizard, change nothing"},
    {"-log FILE", "append a line for each step to FILE (UTF-8)"},
    {"-select", "uninstaller: select its screensaver again, as its Start-menu link does"},
    {"-? or -help", "show this list"},
};
struct ExitCodeHelp {
  ExitCode code;
  std::string_view meaning;
};
inline constexpr ExitCodeHelp kExitCodeHelp[] = {
    {kExitOk, "done"},
    {kExitPackageUnreadable, "the package is damaged, or the screensaver file could not be removed"},
    {kExitInstallFailed, "the destination folder could not take the screensaver"},
    {kExitRestartRequired, "done; a file goes at the next restart"},
};

// The application title: caption of the application's own message boxes.
inline constexpr char kApplicationTitle[] = "Screensaver Setup";

}  // namespace scrsetup
