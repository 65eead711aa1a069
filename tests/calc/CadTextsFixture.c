/* A stand-in CAD text library that exports a single text function. */
const char* txtFileNotFound(void) {
    return "Datei nicht gefunden";
}
