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

#endif
