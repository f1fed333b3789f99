/* A Windows library as small as one gets, for a test that keeps it loaded while an
 * update replaces its file. */

__declspec(dllexport) int vorbix_library_answer(void) {
    return 42;
}
