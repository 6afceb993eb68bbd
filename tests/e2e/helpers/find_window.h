/* Finding the installer's window: the test helpers look for a visible
 * top-level window by its class and caption. */
#ifndef FIND_WINDOW_H
#define FIND_WINDOW_H

#include <string.h>
#include <windows.h>

/* Whether `window` is visible, of the class `class_name` (NULL or "*": any
 * class) and captioned exactly `caption`. */
static int window_matches(HWND window, const char *class_name, const char *caption)
{
    char actual_class[256];
    char actual_caption[4096];

    if (!IsWindowVisible(window) || !GetClassNameA(window, actual_class, sizeof actual_class))
        return 0;
    if (class_name && strcmp(class_name, "*") != 0 && strcmp(class_name, actual_class) != 0)
        return 0;
    actual_caption[0] = '\0';
    GetWindowTextA(window, actual_caption, sizeof actual_caption);
    return strcmp(actual_caption, caption) == 0;
}

static inline BOOL CALLBACK find_window_visit(HWND window, LPARAM param)
{
    HWND *found = (HWND *)param;
    if (!window_matches(window, NULL, (const char *)found[1]))
        return TRUE;
    found[0] = window;
    return FALSE;
}

/* The visible top-level window of any class captioned exactly `caption`;
 * NULL when there is none. */
static inline HWND find_window_captioned(const char *caption)
{
    HWND found[2] = {NULL, (HWND)caption};
    EnumWindows(find_window_visit, (LPARAM)found);
    return found[0];
}

#endif
