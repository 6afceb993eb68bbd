/* run_timed PROGRAM [ARGUMENTS...]: starts the rest of its own command line
 * as a process, waits for it and prints "MICROSECONDS EXITCODE": the time
 * from just before CreateProcess to the end of the wait, on the
 * performance counter, read inside the Windows environment (not quantised by
 * the wrapper that starts Wine). Exit code 2 when the process cannot be
 * started. */
#include <stdio.h>
#include <windows.h>

/* The command line after the first token (this program's own name). */
static char *RestOfCommandLine(void) {
  char *line = GetCommandLineA();
  int quoted = 0;
  while (*line && (quoted || (*line != ' ' && *line != '\t'))) {
    if (*line == '"') quoted = !quoted;
    ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}

int main(void) {
  LARGE_INTEGER frequency, start, end;
  STARTUPINFOA startup = {sizeof startup};
  PROCESS_INFORMATION process;
  DWORD code = 0;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(NULL, RestOfCommandLine(), NULL, NULL, FALSE, 0, NULL, NULL, &startup,
                      &process)) {
    fprintf(stderr, "run_timed: cannot start: error %lu\n", GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  QueryPerformanceCounter(&end);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  printf("%lld %lu\n", (long long)((end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart),
         code);
  return 0;
}
