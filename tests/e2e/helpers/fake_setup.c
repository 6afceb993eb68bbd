/* Test double: a stub for `saverpack build --stub` whose packages are
 * wrong in one way each, for the tests of `saverpack check`. What it does
 * depends on its own file name:
 *   ...window...     shows a window captioned "Fake Setup" for a moment
 *                    and installs nothing
 *   uninstall ...    a removal that leaves a file behind: deletes the
 *                    uninstall entry and C:\Leaky\Leaky.scr, but not
 *                    C:\Leaky\left.txt
 *   anything else    installs quietly: C:\Leaky\Leaky.scr, left.txt and
 *                    itself as "uninstall Leaky.exe", and an uninstall entry
 *                    "Aurora" (version 1.0, publisher "Example
 *                    Screensavers") under HKEY_LOCAL_MACHINE, or under
 *                    HKEY_CURRENT_USER where that is refused
 * Always exits 0. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#define ENTRY "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora"
#define FOLDER "C:\\Leaky"
#define UNINSTALLER FOLDER "\\uninstall Leaky.exe"

static void write_file(const char *path, const char *text)
{
    FILE *file = fopen(path, "wb");
    if (file) {
        fputs(text, file);
        fclose(file);
    }
}

static void set_text(HKEY key, const char *name, const char *text)
{
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)text, (DWORD)strlen(text) + 1);
}

static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_TIMER || message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

static void show_window(void)
{
    WNDCLASSA window_class = {0};
    MSG message;
    HWND window;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = GetModuleHandleA(NULL);
    window_class.lpszClassName = "FakeSetup";
    RegisterClassA(&window_class);
    window = CreateWindowA("FakeSetup", "Fake Setup", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                           300, 200, NULL, NULL, window_class.hInstance, NULL);
    SetTimer(window, 1, 1000, NULL);
    while (GetMessageA(&message, NULL, 0, 0) > 0)
        DispatchMessageA(&message);
}

static int writable_entry(HKEY root, HKEY *key)
{
    return RegCreateKeyExA(root, ENTRY, 0, NULL, 0, KEY_ALL_ACCESS, NULL, key, NULL) ==
               ERROR_SUCCESS &&
           RegSetValueExA(*key, "DisplayName", 0, REG_SZ, (const BYTE *)"Aurora", 7) ==
               ERROR_SUCCESS;
}

static void install(const char *self)
{
    HKEY key;
    CreateDirectoryA(FOLDER, NULL);
    write_file(FOLDER "\\Leaky.scr", "screensaver");
    write_file(FOLDER "\\left.txt", "left behind by the removal");
    CopyFileA(self, UNINSTALLER, FALSE);
    if (!writable_entry(HKEY_LOCAL_MACHINE, &key) && !writable_entry(HKEY_CURRENT_USER, &key))
        return;
    set_text(key, "DisplayVersion", "1.0");
    set_text(key, "Publisher", "Example Screensavers");
    set_text(key, "UninstallString", "\"" UNINSTALLER "\"");
    set_text(key, "QuietUninstallString", "\"" UNINSTALLER "\" -quiet");
    RegCloseKey(key);
}

int main(void)
{
    char self[MAX_PATH];
    const char *name;
    GetModuleFileNameA(NULL, self, MAX_PATH);
    name = strrchr(self, '\\') ? strrchr(self, '\\') + 1 : self;
    if (strstr(name, "window")) {
        show_window();
    } else if (_strnicmp(name, "uninstall", 9) == 0) {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, ENTRY);
        RegDeleteKeyA(HKEY_CURRENT_USER, ENTRY);
        DeleteFileA(FOLDER "\\Leaky.scr");
        /* The uninstaller's own file goes at the next restart, as it may. */
        MoveFileExA(self, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
    } else {
        install(self);
    }
    return 0;
}
