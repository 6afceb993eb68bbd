/*
 * Windows version: arguments are read again from the wide command line, and console output is
 * written as wide characters. RunShellCommand starts cmd.exe suspended, puts it in a job object
 * that kills everything in it when closed, and then resumes it. The output of both streams is
 * drained from one anonymous pipe by polling every 20 ms, and the process is then waited for with
 * the time left. On a timeout the job and the process are terminated, and the Handle guards close
 * every handle on each return.
 */
#include "saverpack/host/host_program.h"

#include "saverpack/host/wide_text_win32.h"  // windows.h before shellapi.h

#include <io.h>
#include <shellapi.h>

namespace saverpack {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Index 0 is the program's name; if the wide line cannot be split, the narrow argv is used as it
  // stands.
  if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  // The array CommandLineToArgvW returns is a single LocalAlloc block, freed here.
  LocalFree(wide);
  return arguments;
}

bool IsTerminal(std::FILE* stream) {
  HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so a file or a pipe gives false.
  return console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode);
}

bool WriteText(std::FILE* stream, std::string_view text) {
  HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
  }
  // Console text is converted to UTF-16 so the console shows it whatever its code page.
  std::wstring wide = WideFromUtf8(text);
  DWORD written = 0;
  return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
         written == wide.size();
}

std::string ProgramFilePath() {
  // A path may be longer than MAX_PATH: grow until it fits.
  for (DWORD size = MAX_PATH; size <= 32768 * 2; size *= 2) {
    std::wstring path(size, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
    if (length == 0) return {};
    // GetModuleFileNameW returns size when it truncated, so only a shorter length proves the whole
    // path; sizes from 260 up to 33280 wide characters are tried.
    if (length < size) return Utf8FromWide(path.c_str());
  }
  return {};
}

// Relies on `path` holding no double quote, since nothing inside it is escaped.
std::string ShellQuoted(std::string_view path) { return "\"" + std::string(path) + "\""; }

namespace {

struct Handle {
  HANDLE value = nullptr;
  Handle() = default;
  explicit Handle(HANDLE handle) : value(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    // Both null and INVALID_HANDLE_VALUE mean no handle, because Windows calls report failure
    // either way.
    if (value != nullptr && value != INVALID_HANDLE_VALUE) CloseHandle(value);
  }
};

// Reads what is in `pipe` into `output` until it ends or `deadline` (a
// GetTickCount64 time) passes; false when the deadline passed first.
bool ReadUntil(HANDLE pipe, ULONGLONG deadline, std::string& output) {
  char buffer[4096];
  for (;;) {
    DWORD available = 0;
    // PeekNamedPipe fails once every write end is closed and the pipe is empty, and that is taken
    // as the end.
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return true;  // ended
    if (available == 0) {
      // The deadline is checked only while the pipe is empty; ReadFile is called only with bytes
      // waiting, so it does not block past the deadline.
      if (GetTickCount64() >= deadline) return false;
      Sleep(20);
      continue;
    }
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, sizeof(buffer), &got, nullptr) || got == 0) return true;
    AppendKeepingTail(output, buffer, got);
  }
}

}  // namespace

int RunShellCommand(const std::string& command, std::string& output, uint32_t timeout_seconds) {
  // E.g. 30 seconds gives a deadline 30000 ms after now, in GetTickCount64 time.
  const ULONGLONG deadline = GetTickCount64() + ULONGLONG{timeout_seconds} * 1000;
  // /s: cmd drops exactly the outer pair of quotes and keeps the command's
  // own; both output streams go into one pipe.
  std::wstring line = L"cmd.exe /d /s /c \"" + WideFromUtf8(command) + L"\"";
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return -1;
  Handle reading(read_end);
  // The read end stays out of the child; only the write end is inherited, as both of its output
  // streams.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  // Everything the command starts belongs to the job, and ends with it.
  Handle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // When `job` is closed on return, any process still in it is killed.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job.value) {
    SetInformationJobObject(job.value, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &process);
  // Closed in the parent at once, so the pipe ends when the command and everything it started have
  // closed their copies; this comes before the started check, so the handle is closed on failure
  // too.
  CloseHandle(write_end);
  if (!started) return -1;
  Handle process_handle(process.hProcess), thread(process.hThread);
  // The process starts suspended so it is in the job before it can start anything; if no job could
  // be made, it runs without one.
  if (job.value) AssignProcessToJobObject(job.value, process.hProcess);
  ResumeThread(process.hThread);
  const bool read_all = ReadUntil(read_end, deadline, output);
  const ULONGLONG now = GetTickCount64();
  // The time left for the wait, 0 once the deadline has passed.
  const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
  if (!read_all || WaitForSingleObject(process.hProcess, left) != WAIT_OBJECT_0) {
    // The job ends the whole tree; TerminateProcess covers the case without a job.
    if (job.value) TerminateJobObject(job.value, 1);
    TerminateProcess(process.hProcess, 1);
    return kCommandTimedOut;
  }
  DWORD status = 0;
  // -1 only when the exit code cannot be read.
  return GetExitCodeProcess(process.hProcess, &status) ? static_cast<int>(status) : -1;
}

}  // namespace saverpack
