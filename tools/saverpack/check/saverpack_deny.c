/* saverpack-deny: the Windows side of `saverpack check`, run under Wine.
 *   saverpack-deny probe FILE   creates FILE: this Wine runs programs of
 *                               this architecture (a Wine that cannot may
 *                               still end with exit code 0)
 *   saverpack-deny deny KEY     creates KEY under HKEY_LOCAL_MACHINE and
 *                               makes it refuse new values and subkeys, as
 *                               it does for a standard user; the descriptor
 *                               holds while the wineserver runs
 *   saverpack-deny allow KEY    deletes KEY again (its descriptor lets
 *                               anyone delete it)
 *   saverpack-deny preview SCR SECONDS
 *                               starts SCR /p HWND in a small window, as
 *                               the Screen Saver settings' preview does,
 *                               and ends it after SECONDS; exits with its
 *                               exit code when it ended before (0 when it
 *                               still ran)
 * A 32-bit build sees the 32-bit registry view, as a 32-bit installer does.
 * Exits 0 when done, 1 on a failed call (printing which), 2 on bad usage. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <sddl.h>

static int failed(const char *call, long code)
{
    printf("%s failed: %ld\n", call, code);
    return 1;
}

static int deny(const char *path)
{
    HKEY key;
    PSECURITY_DESCRIPTOR descriptor = NULL;
    LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, NULL, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, NULL, &key, NULL);
    if (result != ERROR_SUCCESS)
        return failed("RegCreateKeyExA", result);
    /* Everyone: no setting of values (0x2), no creating of subkeys (0x4). */
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(
            "D:P(D;OICI;0x6;;;WD)(A;OICI;KA;;;WD)", SDDL_REVISION_1, &descriptor, NULL))
        return failed("ConvertStringSecurityDescriptorToSecurityDescriptorA", (long)GetLastError());
    result = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 0 : failed("RegSetKeySecurity", result);
}

static LRESULT CALLBACK preview_window(HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcA(window, message, w, l);
}

static int preview(const char *screensaver, const char *seconds)
{
    WNDCLASSA window_class = {0};
    window_class.lpfnWndProc = preview_window;
    window_class.hInstance = GetModuleHandleA(NULL);
    window_class.lpszClassName = "SaverpackPreview";
    RegisterClassA(&window_class);
    HWND window = CreateWindowA("SaverpackPreview", "Preview", WS_OVERLAPPED | WS_VISIBLE, 0, 0,
                                152, 112, NULL, NULL, window_class.hInstance, NULL);
    if (!window)
        return failed("CreateWindowA", (long)GetLastError());
    char command[1024];
    snprintf(command, sizeof(command), "\"%s\" /p %lu", screensaver,
             (unsigned long)(ULONG_PTR)window);
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return failed("CreateProcessA", (long)GetLastError());
    DWORD end = GetTickCount() + (DWORD)atoi(seconds) * 1000;
    DWORD exit_code = STILL_ACTIVE;
    while ((LONG)(end - GetTickCount()) > 0) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process.hProcess, &exit_code);
            break;
        }
    }
    if (exit_code == STILL_ACTIVE) {
        TerminateProcess(process.hProcess, 0);
        exit_code = 0;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    DestroyWindow(window);
    return (int)exit_code;
}

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "probe") == 0) {
        HANDLE file = CreateFileA(argv[2], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        if (file == INVALID_HANDLE_VALUE)
            return failed("CreateFileA", (long)GetLastError());
        CloseHandle(file);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "deny") == 0)
        return deny(argv[2]);
    if (argc == 3 && strcmp(argv[1], "allow") == 0) {
        LONG result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, argv[2]);
        return result == ERROR_SUCCESS ? 0 : failed("RegDeleteKeyA", result);
    }
    if (argc == 4 && strcmp(argv[1], "preview") == 0)
        return preview(argv[2], argv[3]);
    return 2;
}
