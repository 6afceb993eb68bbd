/* Test helper: "exit_code PROGRAM [ARGUMENTS...]" runs PROGRAM with the
 * arguments (each quoted), waits for it and prints its whole exit code in
 * decimal. Wine hands Linux only the exit code's low 8 bits (3010 arrives as
 * 194); this reads the code as Windows reports it. Exits 0 when it printed
 * one, 1 when the program could not be started. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

int main(int argc, char **argv)
{
    static char command_line[32768];
    size_t used = 0;
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    DWORD code = 0;
    int i;

    for (i = 1; i < argc; ++i) {
        size_t length = strlen(argv[i]);
        if (used + length + 4 >= sizeof command_line)
            return 1;
        used += (size_t)sprintf(command_line + used, "%s\"%s\"", i > 1 ? " " : "", argv[i]);
    }
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessA(NULL, command_line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return 1;
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    printf("%lu\n", (unsigned long)code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
