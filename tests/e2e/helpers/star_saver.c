/* A screensaver as authors write one, for saverpack check: "/s" covers the
 * screen with a window until it is ended, "/c" keeps its settings in
 * %APPDATA%\Star Field\settings.ini, as savers do, and shows its settings box,
 * "/p HWND" draws into the preview window until that goes away. Built with
 * -DNEEDS_HELPER_DLL it also calls star_frames() of star_helper.dll, a DLL
 * the package does not ship, so Windows cannot load it. mingw-w64's
 * libscrnsave is empty: this defines its own WinMain. */
#include <stdlib.h>
#include <windows.h>

#ifdef NEEDS_HELPER_DLL
__declspec(dllimport) int star_frames(void);
#else
static int star_frames(void) { return 60; }
#endif

static LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  if (message == WM_KEYDOWN || message == WM_LBUTTONDOWN) DestroyWindow(window);
  return DefWindowProcA(window, message, w, l);
}

/* Writes the settings the way savers keep them: an ini of their own under
 * the user's application data. */
static void SaveSettings(void) {
  char path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("APPDATA", path, MAX_PATH - 32);
  if (length == 0 || length >= MAX_PATH - 32) return;
  lstrcatA(path, "\\Star Field");
  CreateDirectoryA(path, NULL);
  lstrcatA(path, "\\settings.ini");
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  static const char settings[] = "[Stars]\r\nCount=200\r\n";
  DWORD written = 0;
  WriteFile(file, settings, sizeof settings - 1, &written, NULL);
  CloseHandle(file);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show) {
  (void)previous;
  (void)show;
  const char* argument = command;
  while (*argument == ' ') ++argument;
  if ((argument[0] == '/' || argument[0] == '-') && (argument[1] == 'c' || argument[1] == 'C')) {
    SaveSettings();
    MessageBoxA(NULL, "Stars: settings saved.", "Star Saver", MB_OK);
    return 0;
  }
  WNDCLASSA window_class = {0};
  window_class.lpfnWndProc = SaverProc;
  window_class.hInstance = instance;
  window_class.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  window_class.lpszClassName = "StarSaver";
  RegisterClassA(&window_class);
  HWND parent = NULL;
  if ((argument[0] == '/' || argument[0] == '-') && (argument[1] == 'p' || argument[1] == 'P')) {
    parent = (HWND)(ULONG_PTR)strtoul(argument + 2, NULL, 10);
  }
  HWND window = parent ? CreateWindowA("StarSaver", "Star Saver", WS_CHILD | WS_VISIBLE, 0, 0, 152,
                                       112, parent, NULL, instance, NULL)
                       : CreateWindowExA(WS_EX_TOPMOST, "StarSaver", "Star Saver",
                                         WS_POPUP | WS_VISIBLE, 0, 0,
                                         GetSystemMetrics(SM_CXSCREEN),
                                         GetSystemMetrics(SM_CYSCREEN), NULL, NULL, instance, NULL);
  if (!window) return 1;
  SetTimer(window, 1, 1000 / star_frames(), NULL);
  MSG message;
  while (GetMessageA(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
