// A small module whose only content is its compiled-in resources (a bitmap named "Bricks" and
// raw data with the id 101), listed by the resource lister's tests.
extern "C" int advres_marker() {
    return 1;
}
