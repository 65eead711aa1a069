// The main window on a desktop of two heads, on a display of the program's own where no window
// manager runs.

#include "tests/app/TwoHeadsSupport.h"

int main(int argc, char** argv) {
    return RunOnTwoHeads(argc, argv, false);
}
