// The installed screensaver started the ways Windows starts it: "/s" (full
// screen, ended after a few seconds as the system ends it), "/p HWND" (in a
// small window of the helper's, saverpack_deny.c "preview") and "/c" (its
// settings, closed again). A run that ends at once with an error, or that
// Wine cannot load (a missing DLL, a bad import), fails, named by Wine's
// own report: each such run lets Wine's "err" messages through. Its own
// windows belong to this stage; the quiet runs' rule of no window does not
// apply. With a folder for them, a screenshot of each run is kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "saverpack/check/check_report.h"
#include "saverpack/check/installation_trace.h"
#include "saverpack/check/wine_session.h"

namespace saverpack {

// The Windows paths ("C:\...") of the screensaver files (".scr", any case)
// the installation added to drive C:, sorted.
std::vector<std::string> InstalledScreensavers(const FileTree& before, const FileTree& after);

// What Wine said about loading a program, from its messages: each
// "err:module:import_dll" line as "Library X (which is needed by ...) not
// found"; else the "err:" lines, at most five. Empty when it said nothing.
std::vector<std::string> WineLoadErrors(std::string_view wine_messages);

// Starts `screensaver` (a Windows path; empty: none was installed, a
// failure) /s, /p (through `helper`) and /c in `session` and adds a check
// line for each to `report` in `stage`; screenshots go into `shots` when it
// is not empty.
void RunScreensaver(WineSession& session, const std::string& helper,
                    const std::string& screensaver, const std::string& shots,
                    const std::string& stage, CheckReport& report);

}  // namespace saverpack
