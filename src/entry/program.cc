/*
 * Decides which run takes place and drives it. Arguments that DecodeDeferredDeletion accepts end
 * the run after FinishUninstall. Otherwise ReadRunFlags reads the flags, and help shows a message
 * box. A normal run wraps the platform in a LoggedPlatform over a RunLog, then drives TSCRSetup
 * through FormCreate, the message loop and FormDestroy. Its exit code is logged and returned.
 */
#include "entry/program.h"

#include "platform/logged_platform.h"
#include "platform/run_log.h"
#include "wizard/tscr_setup.h"
#include "uninstall/deferred_deletion.h"
#include "uninstall/finish_uninstall.h"

namespace scrsetup {

// The copy taken by value lets TakeOption remove "-log FILE" first. That way "-log C:\l.txt -quiet
// D:\Fleet" reads -quiet as argument 1 and D:\Fleet as argument 2.
RunFlags ReadRunFlags(CommandLine arguments) {
  RunFlags flags;
  flags.LogPath = arguments.TakeOption(kLogSwitch).value_or("");
  flags.HelpRequested =
      arguments.HasSwitch(kHelpSwitch) || arguments.HasSwitch(kShortHelpSwitch);
  flags.QuietMode = arguments.HasSwitch(kQuietSwitch);
  // Quiet implies silent. The folder is whatever stands as argument 2: empty when absent, or even
  // a switch, as in "-silent -quiet".
  if (flags.QuietMode || arguments.HasSwitch(kSilentSwitch)) {
    flags.SilentMode = true;
    flags.SilentFolder = arguments.Arg(2);
  }
  if (arguments.HasSwitch(kPreviewOnlySwitch)) flags.PreviewOnlyMode = true;
  flags.SelectMode = arguments.HasSwitch(kSelectSwitch);
  return flags;
}

std::string HelpText() {
  // Each line ends in CR LF, so every exit code starts a line as "\r\n" followed by the code and a
  // tab.
  std::string text = "Switches:\r\n";
  for (const HelpLine& line : kSwitchHelp) {
    text += std::string(line.term) + "\t" + std::string(line.meaning) + "\r\n";
  }
  text += "\r\nExit codes of -silent and -quiet runs:\r\n";
  for (const ExitCodeHelp& line : kExitCodeHelp) {
    text += std::to_string(line.code) + "\t" + std::string(line.meaning) + "\r\n";
  }
  return text;
}

int RunProgram(Platform& platform, std::string_view command_line) {
  const CommandLine arguments(command_line);
  // This is tested before anything else, so a deletion run sets no title and opens no log.
  if (std::optional<DeferredDeletion> deletion = DecodeDeferredDeletion(arguments.Arguments())) {
    FinishUninstall(platform, *deletion);
    return kExitOk;
  }
  const RunFlags flags = ReadRunFlags(arguments);
  // Help is handled before the RunLog is built, so no log file is opened for it.
  if (flags.HelpRequested) {
    platform.dialogs.ShowMessage(HelpText(), kApplicationTitle, MessageButtons::kOk,
                                 MessageIcon::kInformation);
    return kExitOk;
  }
  RunLog log(platform.files, platform.session, flags.LogPath);
  LoggedPlatform logged(platform, log);
  // From here on every call goes through the logged platform, so the log sees each step.
  Platform& machine = logged.platform();
  machine.app.SetTitle(kApplicationTitle);
  // A silent run hides the window, but the message loop still runs and drives the setup.
  if (flags.SilentMode) machine.app.SetShowMainWindow(false);

  TSCRSetup setup(machine, flags, log);
  setup.FormCreate();
  machine.app.RunMessageLoop();
  // FormDestroy runs only after the loop returns. The exit code is read after it.
  setup.FormDestroy();
  log.Line(log_words::kExit, std::to_string(setup.exit_code()));
  return setup.exit_code();
}

}  // namespace scrsetup
