/* Test helper: "hold_file FILE RELEASE" keeps FILE open until the file
 * RELEASE exists (a test creates it when it is done; at most ten minutes),
 * the way a virus scanner or a backup program holds a file it reads: others
 * may still read it, but nobody can write, rename or delete it meanwhile.
 * (Allowing readers lets it take hold of a program file while that program
 * is still running; with no sharing at all the open would fail then, and the
 * program could not be started while it is held.) It prints "holding FILE"
 * once the file is open and "releasing FILE" just before it closes it, each
 * flushed at once, so that a test reading its output knows that anything
 * that happened before "releasing" happened while it held the file. Exits 0
 * when released, 1 when the file cannot be opened (printing the error code)
 * or nobody released it in time, 2 on bad usage. */
#include "hold_until_released.h"

int main(int argc, char **argv)
{
    HANDLE file;
    int released;

    if (argc != 3 || argv[2][0] == '\0')
        return 2;
    _setmode(_fileno(stdout), _O_BINARY);
    file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        printf("hold_file: cannot open %s: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    released = hold_until_released(argv[1], argv[2]);
    CloseHandle(file);
    return released ? 0 : 1;
}
