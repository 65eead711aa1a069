// The main window on a desktop of two heads, on a display of the program's own with a window
// manager it starts before its application object.

#include "tests/app/TwoHeadsSupport.h"

int main(int argc, char** argv) {
    return RunOnTwoHeads(argc, argv, true);
}
