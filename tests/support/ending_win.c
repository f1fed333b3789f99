/* A Windows stand-in for a game that ends as it is told:
 *     ending.exe MILLISECONDS STATUS [FILE]
 * waits that long, writes "ran" into FILE when one is named, and exits with STATUS. */

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

int wmain(int argc, wchar_t **argv) {
    if (argc < 3)
        return 2;
    Sleep((DWORD)_wtoi(argv[1]));
    if (argc > 3) {
        FILE *ran = _wfopen(argv[3], L"wb");
        if (!ran || fputs("ran\n", ran) < 0 || fclose(ran) != 0)
            return 3;
    }
    return _wtoi(argv[2]);
}
