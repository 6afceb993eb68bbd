/* Test helper: "hold_lock NAME RELEASE" takes the named mutex NAME (the lock
 * an installation or removal of a title holds) and keeps it until the file
 * RELEASE exists (at most ten minutes), as a second installation of the
 * same title running meanwhile would. It prints "holding NAME" once it owns
 * the mutex and "releasing NAME" just before it lets go, each flushed at
 * once. Exits 0 when released, 1 when the mutex cannot be taken or nobody
 * released it in time, 2 on bad usage. */
#include "hold_until_released.h"

int main(int argc, char **argv)
{
    HANDLE mutex;
    int released;

    if (argc != 3 || argv[2][0] == '\0')
        return 2;
    _setmode(_fileno(stdout), _O_BINARY);
    mutex = CreateMutexA(NULL, TRUE, argv[1]);
    if (mutex == NULL || GetLastError() == ERROR_ALREADY_EXISTS) {
        printf("hold_lock: cannot take %s: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    released = hold_until_released(argv[1], argv[2]);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return released ? 0 : 1;
}
