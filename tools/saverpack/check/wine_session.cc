#include "saverpack/check/wine_session.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "saverpack/host/host_path.h"
#include "saverpack/text/unicode_text.h"

namespace saverpack {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

constexpr seconds kBootBound{180};
constexpr seconds kToolBound{60};
// How long what a program started may go on once the program has ended
// (a removal's temporary copy deletes the uninstaller in this time).
constexpr seconds kSettleBound{5};
constexpr milliseconds kPollPause{20};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A program of the tried package's own, not Wine's: Wine's services run
// from C:\windows, the server and loader from the host's Wine folder. A
// program may show its path quoted, or relative as it was started.
bool IsPackageProcess(const HostProcess& process) {
  std::string command = Lower(process.command_line);
  if (!command.empty() && command.front() == '"') command.erase(0, 1);
  if (!command.empty() && command.front() == '/') {
    return command.substr(0, command.find(' ')).find("wine") == std::string::npos;
  }
  return !(command.size() > 3 && command[1] == ':' && command.compare(2, 9, "\\windows\\") == 0);
}

double SecondsSince(steady_clock::time_point start) {
  return std::chrono::duration<double>(steady_clock::now() - start).count();
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<Failure> FindWineTools(const std::string& wine_option, const std::string& display,
                                     WineTools& tools) {
  std::optional<std::string> wine;
  if (!wine_option.empty()) {
    wine = FindProgram(wine_option);
    if (!wine) return Failure{kExitUsage, "check: --wine " + Quoted(wine_option) + " is no program that can be run"};
  }
  for (const char* name : {"wine64", "wine", "/usr/lib/wine/wine64"}) {
    if (!wine) wine = FindProgram(name);
  }
  if (!wine) {
    return Failure{kExitUsage,
                   "check: no Wine found (wine64 or wine on PATH, or --wine PROGRAM): install "
                   "your distribution's Wine (Debian: apt-get install wine64)"};
  }
  // Absolute: the programs run in the prefix's drive C:, not here.
  tools.wine = std::filesystem::absolute(*wine).lexically_normal().string();
  wine = tools.wine;
  const std::string folder = FolderOf(*wine);
  const std::string suffix = FileNameOf(*wine).ends_with("64") ? "64" : "";
  for (const std::string& name : {"wineserver" + suffix, std::string("wineserver")}) {
    if (tools.wineserver.empty() && FindProgram(JoinPath(folder, name))) {
      tools.wineserver = JoinPath(folder, name);
    }
  }
  if (tools.wineserver.empty()) {
    if (auto server = FindProgram("wineserver")) tools.wineserver = *server;
  }
  if (tools.wineserver.empty()) {
    return Failure{kExitUsage, "check: no wineserver beside " + Quoted(*wine) +
                                   " or on PATH: install your distribution's Wine completely"};
  }
  tools.display = display;
  if (display.empty()) {
    std::optional<std::string> xvfb = FindProgram("Xvfb");
    if (!xvfb) {
      return Failure{kExitUsage,
                     "check: no X server for Wine's windows: install Xvfb (Debian: apt-get "
                     "install xvfb), or give --display :N"};
    }
    tools.xvfb = *xvfb;
  }
  return std::nullopt;
}

WineSession::WineSession(WineTools tools, std::string work)
    : tools_(std::move(tools)), work_(std::move(work)), prefix_(JoinPath(work_, "prefix")) {}

WineSession::~WineSession() {
  if (server_started_) {
    RunProgram({tools_.wineserver, "-k"}, {Environment(), JoinPath(work_, "wine.log"), false, ""}, kToolBound);
  }
  watch_.reset();
  xvfb_.Kill();
}

std::optional<Failure> WineSession::Start(const WineTools& tools, const std::string& work,
                                          const std::function<void(const std::string&)>& progress,
                                          std::unique_ptr<WineSession>& session) {
  session.reset(new WineSession(tools, work));
  progress(tools.display.empty() ? "starting a virtual X server (Xvfb)" : "using display " + tools.display);
  if (auto failure = session->StartDisplay()) return failure;
  progress("making a new Wine prefix (wineboot -i; this takes a while)");
  return session->MakePrefix();
}

std::optional<Failure> WineSession::StartDisplay() {
  display_ = tools_.display;
  if (display_.empty()) {
    StartOptions options;
    options.output_file = JoinPath(work_, "xvfb.log");
    options.capture_output = true;
    xvfb_ = StartProgram({tools_.xvfb, "-displayfd", "1", "-screen", "0", "1024x768x24",
                          "-nolisten", "tcp"},
                         options);
    std::optional<std::string> number = xvfb_.started() ? xvfb_.ReadLine(kToolBound) : std::nullopt;
    if (!number || number->empty()) {
      return Failure{kExitUsage, "check: Xvfb (" + tools_.xvfb + ") did not start; see " +
                                     options.output_file};
    }
    display_ = ":" + *number;
  }
  std::string failure;
  watch_ = WatchDisplay(display_, failure);
  if (!watch_) return Failure{kExitUsage, "check: " + failure};
  return std::nullopt;
}

std::vector<std::string> WineSession::Environment() const {
  const std::string home = JoinPath(work_, "home");
  return {"WINEPREFIX=" + prefix_,
          "HOME=" + home,
          "XDG_CONFIG_HOME=" + home + "/.config",
          "XDG_DATA_HOME=" + home + "/.local/share",
          "XDG_CACHE_HOME=" + home + "/.cache",
          "DISPLAY=" + display_,
          "WINEDEBUG=-all",
          "WINEDLLOVERRIDES=winemenubuilder.exe=d;mscoree,mshtml=",
          "WINEARCH=win64"};
}

std::optional<Failure> WineSession::MakePrefix() {
  std::error_code error;
  std::filesystem::create_directories(JoinPath(work_, "home"), error);
  const StartOptions options{Environment(), JoinPath(work_, "wine.log"), false, ""};
  std::optional<int> booted = RunProgram({tools_.wine, "wineboot", "-i"}, options, kBootBound);
  RunProgram({tools_.wineserver, "-w"}, options, kToolBound);
  if (booted != 0) {
    return Failure{kExitUsage, "check: " + tools_.wine + " could not make a prefix (wineboot -i); see " +
                                   options.output_file};
  }
  // Wine links the profile's Desktop, Documents... to HOME: real folders
  // keep what the package puts there inside the prefix.
  for (const auto& user : std::filesystem::directory_iterator(JoinPath(prefix_, "drive_c/users"), error)) {
    for (const auto& item : std::filesystem::directory_iterator(user.path(), error)) {
      if (item.is_symlink(error)) {
        std::filesystem::remove(item.path(), error);
        std::filesystem::create_directory(item.path(), error);
      }
    }
  }
  server_started_ = RunProgram({tools_.wineserver, "-p"}, options, kToolBound) == 0;
  // A crashing program ends instead of waiting for someone at a crash dialog.
  RunProgram({tools_.wine, "reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v", "ShowCrashDialog",
              "/t", "REG_DWORD", "/d", "0", "/f"},
             options, kToolBound);
  return std::nullopt;
}

std::string WineSession::WindowsPath(const std::string& linux_path) {
  std::string path = "Z:" + std::filesystem::absolute(linux_path).lexically_normal().string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string WineSession::LinuxPath(const std::string& windows_path) const {
  std::string rest = windows_path.size() > 2 ? windows_path.substr(2) : "";
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return JoinPath(prefix_, "drive_c") + rest;
}

std::string WineSession::ProgramFiles(bool x86) const {
  return JoinPath(prefix_, x86 ? "drive_c/Program Files (x86)" : "drive_c/Program Files");
}

std::vector<HostProcess> WineSession::Processes() const {
  return ProcessesWithEnvironment("WINEPREFIX=" + prefix_);
}

std::string WineSession::wine_log() const { return JoinPath(work_, "wine.log"); }

ProgramRun WineSession::Run(const std::vector<std::string>& arguments, seconds bound,
                            const std::string& wine_debug) {
  ProgramRun run;
  std::set<int> before;
  for (const HostProcess& process : Processes()) before.insert(process.pid);
  watch_->Take();
  std::vector<std::string> command{tools_.wine};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const auto start = steady_clock::now();
  // Started on drive C:, so that even a relative path lands in the prefix.
  StartOptions options{Environment(), JoinPath(work_, "wine.log"), false, ""};
  options.folder = JoinPath(prefix_, "drive_c");
  if (!wine_debug.empty()) {
    std::erase_if(options.environment,
                  [](const std::string& word) { return word.starts_with("WINEDEBUG="); });
    options.environment.push_back("WINEDEBUG=" + wine_debug);
  }
  ChildProgram child = StartProgram(command, options);
  while (child.started() && !child.Poll() && steady_clock::now() - start < bound) {
    watch_->Update();
    std::this_thread::sleep_for(kPollPause);
  }
  child.Kill();
  run.exit_status = child.Poll();
  if (run.exit_status == -1) run.exit_status.reset();
  run.seconds = SecondsSince(start);
  auto started_by_run = [&] {
    std::vector<HostProcess> found;
    for (const HostProcess& process : Processes()) {
      if (!before.contains(process.pid) && IsPackageProcess(process)) found.push_back(process);
    }
    return found;
  };
  const auto ended = steady_clock::now();
  while (!(run.left_running = started_by_run()).empty() && steady_clock::now() - ended < kSettleBound) {
    watch_->Update();
    std::this_thread::sleep_for(kPollPause * 5);
  }
  run.windows = watch_->Take();
  return run;
}

RegistrySnapshot WineSession::Export(const std::string& root) {
  const std::string file = JoinPath(work_, "export.reg");
  std::error_code error;
  std::filesystem::remove(file, error);
  RunProgram({tools_.wine, "reg", "export", root, WindowsPath(file), "/y"},
             {Environment(), JoinPath(work_, "wine.log"), false, ""}, kToolBound);
  std::u32string characters;
  if (ReadUnicode(ReadWholeFile(file), characters)) return {};
  return ParseRegistryExport(Utf8(characters));
}

Snapshot WineSession::Take() {
  Snapshot snapshot;
  snapshot.registry = Export("HKLM");
  snapshot.registry.merge(Export("HKCU"));
  snapshot.drive_c = ReadFileTree(JoinPath(prefix_, "drive_c"));
  return snapshot;
}

}  // namespace saverpack
