// A shared library with one marker export and no language export.
extern "C" __attribute__((visibility("default"))) int QuelvoTestMarker() {
    return 42;
}
