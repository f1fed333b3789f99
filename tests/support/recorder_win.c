/* The Windows stand-in for a game: appends what it was given as one JSON line
 * {"program", "args", "cwd", "wineprefix"} to the file named by VORBIX_RECORDER_LOG, then
 * exits. The name is a Windows path, or a Unix path (from a test on Linux that runs it
 * through Wine), reached through Wine's drive Z:. */

/* windows.h comes first. */
/* clang-format off */
#include <windows.h>
#include <shellapi.h>
/* clang-format on */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

static char record[65536];
static size_t used;

static void put(const char *text) {
    size_t length = strlen(text);
    if (used + length < sizeof record) {
        memcpy(record + used, text, length);
        used += length;
    }
}

/* A JSON string of UTF-8 from a wide string. */
static void putString(const wchar_t *text) {
    char utf8[8192];
    if (!WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL))
        utf8[0] = '\0';
    put("\"");
    for (const char *c = utf8; *c; ++c) {
        char escaped[8];
        if (*c == '"' || *c == '\\')
            snprintf(escaped, sizeof escaped, "\\%c", *c);
        else if ((unsigned char)*c < 0x20)
            snprintf(escaped, sizeof escaped, "\\u%04x", (unsigned char)*c);
        else
            snprintf(escaped, sizeof escaped, "%c", *c);
        put(escaped);
    }
    put("\"");
}

int main(void) {
    wchar_t given[4000], logPath[4096];
    if (!GetEnvironmentVariableW(L"VORBIX_RECORDER_LOG", given, 4000)) {
        fprintf(stderr, "recorder.exe: VORBIX_RECORDER_LOG is not set\n");
        return 2;
    }
    wcscpy(logPath, given[0] == L'/' ? L"Z:" : L"");
    wcscat(logPath, given);
    for (wchar_t *c = logPath; *c; ++c)
        if (*c == L'/')
            *c = L'\\';

    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    wchar_t program[4096], cwd[4096], prefix[4096] = L"";
    GetModuleFileNameW(NULL, program, 4096);
    GetCurrentDirectoryW(4096, cwd);
    GetEnvironmentVariableW(L"WINEPREFIX", prefix, 4096);

    put("{\"program\":");
    putString(program);
    put(",\"args\":[");
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            put(",");
        putString(argv[i]);
    }
    put("],\"cwd\":");
    putString(cwd);
    put(",\"wineprefix\":");
    putString(prefix);
    put("}\n");

    /* One appending write is one record, whoever else writes. */
    HANDLE log = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (log == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    BOOL ok = WriteFile(log, record, (DWORD)used, &written, NULL);
    CloseHandle(log);
    return ok && written == used ? 0 : 1;
}
