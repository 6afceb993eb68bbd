/* The holding helpers (hold_file, hold_lock): say what they hold, wait until
 * the test creates the release file (at most ten minutes), say they let go. */
#ifndef HOLD_UNTIL_RELEASED_H
#define HOLD_UNTIL_RELEASED_H

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#define LONGEST_HOLD_MS 600000
#define POLL_MS 20

/* Prints "holding WHAT", waits for the file `release`, prints "releasing
 * WHAT" (each line flushed at once, so that a test reading the output knows
 * that anything before "releasing" happened while it held). Returns whether
 * the release file appeared in time; the caller lets go afterwards. */
static int hold_until_released(const char *what, const char *release)
{
    DWORD start;
    int released;

    printf("holding %s\n", what);
    fflush(stdout);
    start = GetTickCount();
    while (!(released = GetFileAttributesA(release) != INVALID_FILE_ATTRIBUTES) &&
           GetTickCount() - start < LONGEST_HOLD_MS)
        Sleep(POLL_MS);
    printf("releasing %s\n", what);
    fflush(stdout);
    return released;
}

#endif
