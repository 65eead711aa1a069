// A shared library with one marker export and no language export. When it is loaded with
// QUELVO_TEST_LOAD_MARK naming a file, its constructor appends a line to that file, so a test
// sees whether the library's code ran.

#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int QuelvoTestMarker() {
    return 42;
}

namespace {

__attribute__((constructor)) void MarkLoad() {
    const char* mark = std::getenv("QUELVO_TEST_LOAD_MARK");
    if (mark == nullptr) return;
    if (FILE* file = std::fopen(mark, "a")) {
        std::fputs("loaded\n", file);
        std::fclose(file);
    }
}

} // namespace
