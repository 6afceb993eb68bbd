// saverpack check: a setup package tried as a package catalogue's
// validation tries it, in a throwaway Wine prefix with nobody at the
// screen. Stages, each timed:
//
//   prefix         a virtual X server and a new prefix (wineboot -i); a
//                  helper of the package's architecture run once, which
//                  tells whether this Wine runs such programs at all
//   standard user  the uninstall key under HKEY_LOCAL_MACHINE denied (the
//                  helper sets a security descriptor that refuses writes)
//                  and Program Files locked (FolderWriteLock), then
//                  PACKAGE -quiet: no window, exit code 0, the entry under
//                  HKEY_CURRENT_USER; removed again with its
//                  QuietUninstallString, leaving nothing unexpected
//   administrator  PACKAGE -quiet with every right: no window, exit code 0,
//                  what it made (files with sizes, registry keys and
//                  values, links with targets, processes left running) and
//                  the uninstall entry (key name, DisplayName,
//                  DisplayVersion, Publisher, QuietUninstallString; with a
//                  manifest, its ProductCode and AppsAndFeaturesEntries)
//   upgrade        PACKAGE -quiet again over itself: one installation still
//   removal        the entry's QuietUninstallString: no window, exit code
//                  0, and everything the installations made gone but the
//                  kept items (the installation folder, empty; the
//                  uninstaller's temporary copy and its deletion at restart;
//                  the settings key, emptied)
//   signatures     each signed part judged (signature_judgement.h): the
//                  package, the installed screensaver, the installed
//                  uninstaller and its temporary copy
//
// Every run gets "-log FILE" (in the work folder's logs/). The work folder
// is a new temporary one, removed at the end, or --keep DIR, which keeps
// the logs always and the prefix when a check fails.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "saverpack/check/check_report.h"
#include "saverpack/host/failure.h"

namespace saverpack {

struct CheckOptions {
  std::string package;
  std::string manifest;  // --manifest DIR; empty: none
  bool json = false;
  std::string keep;      // --keep DIR; empty: nothing kept
  std::string wine;      // --wine PROGRAM; empty: found on PATH
  std::string display;   // --display :N; empty: an own Xvfb
  std::string ca;        // --ca FILE; empty: the system's CA certificates
};

// Tries the package; `progress` gets a line for each step as it starts.
// A failure (exit status 2) when the tools the check needs are missing or
// cannot run the package's architecture, (1) when the package cannot be
// read; otherwise the report, whose checks say whether it passed.
std::optional<Failure> CheckPackage(const CheckOptions& options,
                                    const std::function<void(const std::string&)>& progress,
                                    CheckReport& report);

}  // namespace saverpack
