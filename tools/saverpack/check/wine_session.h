// A throwaway Wine prefix with its own virtual X server, for trying a
// package: made with `wineboot -i` in a work folder, every Wine program run
// in a HostBox (host_box.h) whose only writable host folder is the work
// folder, the prefix's drives all removed but C: and W: (the work folder;
// the host's files a program is given are copied there), its wineserver kept
// running between the programs (so a key's security descriptor set by one
// program holds for the next), every program run while the display's
// top-level windows are watched and the prefix's processes counted, and
// the registry and drive C: read for snapshots. Ended (server killed, X
// server stopped) when destroyed; the work folder itself stays for the
// caller to keep or remove.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "saverpack/check/installation_trace.h"
#include "saverpack/host/failure.h"
#include "saverpack/host/host_box.h"
#include "saverpack/host/host_display.h"
#include "saverpack/host/host_process.h"

namespace saverpack {

// The programs a session needs, found before anything starts.
struct WineTools {
  std::string wine;        // wine or wine64
  std::string wineserver;  // beside it
  std::string xvfb;        // empty when `display` is given
  std::string display;     // an X display to use instead of an own Xvfb
};

// Finds Wine (`wine_option`, else wine64 or wine on PATH, else Debian's
// /usr/lib/wine/wine64), its wineserver and Xvfb (unless `display` is
// given); a failure with exit status 2 naming what to install.
std::optional<Failure> FindWineTools(const std::string& wine_option, const std::string& display,
                                     WineTools& tools);

// One program's run: its exit status (the low 8 bits of the Windows exit
// code, as Wine passes it on), how long it took, the windows shown while it
// or anything it started ran, and the processes it left running.
struct ProgramRun {
  std::optional<int> exit_status;  // nullopt: killed at the bound
  double seconds = 0;
  std::vector<ShownWindow> windows;
  std::vector<HostProcess> left_running;
};

struct Snapshot {
  RegistrySnapshot registry;  // HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER
  FileTree drive_c;
};

class WineSession {
 public:
  // Starts the X server (unless tools.display names one) and makes the
  // prefix in `work`/prefix; `progress` gets a line for each step.
  static std::optional<Failure> Start(const WineTools& tools, const std::string& work,
                                      const std::function<void(const std::string&)>& progress,
                                      std::unique_ptr<WineSession>& session);
  ~WineSession();

  const std::string& prefix() const { return prefix_; }
  // The Windows path (W:\...) of a Linux path in the work folder.
  std::string WindowsPath(const std::string& linux_path) const;
  // Copies a host file into the work folder, keeping its name; its
  // Windows path, "" when it cannot be copied.
  std::string Share(const std::string& host_file);
  // What keeps the programs from the host, and what could not.
  const std::vector<BoxProtection>& protections() const { return box_->protections(); }

  // Notes what lies outside the prefix (the work folder but the files the
  // check writes, the box's /tmp and /dev/shm) before the package runs.
  void NoteOutside();
  // What has been made or changed there since, and any drive other than
  // C: and W: the prefix has gained.
  std::vector<std::string> OutsideWrites();
  // The Linux path of a path on C: ("C:\Program Files\x").
  std::string LinuxPath(const std::string& windows_path) const;

  // Runs `arguments` (a program and its arguments, Windows or Linux paths)
  // under Wine, watching windows; waits at most `bound`, then a short while
  // for what it started to end. `wine_debug`, when given, replaces the
  // session's WINEDEBUG for this run (Wine's messages go to wine_log()).
  ProgramRun Run(const std::vector<std::string>& arguments, std::chrono::seconds bound,
                 const std::string& wine_debug = "");
  // The file Wine's own messages of every run are appended to.
  std::string wine_log() const;
  // The X display the programs run on (":7").
  const std::string& display() const { return display_; }

  // The registry and drive C: now.
  Snapshot Take();

  // The folder Wine shows as C:\Program Files (x86 programs: "Program Files (x86)").
  std::string ProgramFiles(bool x86) const;

 private:
  WineSession(WineTools tools, std::string work);
  std::optional<Failure> StartDisplay();
  std::optional<Failure> MakePrefix();
  std::vector<std::string> Environment() const;
  RegistrySnapshot Export(const std::string& root);
  std::vector<HostProcess> Processes() const;
  StartOptions Options() const;
  std::optional<int> RunTool(const std::vector<std::string>& command, std::chrono::seconds bound);
  std::optional<Failure> OpenBox();
  // Removes every drive but C: and W:, adds W:; the names of those removed.
  std::vector<std::string> CloseDrives();
  FileTree Outside() const;

  WineTools tools_;
  std::string work_;
  std::string prefix_;
  std::string display_;
  ChildProgram xvfb_;
  std::unique_ptr<EndedOnInterrupt> xvfb_interrupt_;
  std::unique_ptr<HostBox> box_;
  FileTree outside_before_;
  std::unique_ptr<DisplayWatch> watch_;
  bool server_started_ = false;
};

}  // namespace saverpack
