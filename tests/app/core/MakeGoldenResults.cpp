// Writes the golden results of the calculation into tests/fixtures/golden/, one text file per
// reference fastening of GoldenResults.cpp, from the calculation libraries and the sample
// catalogue of the build tree's installation. Run by hand after a deliberate change of a
// calculated value, then review the diff of the files before committing them:
//
//   cmake --build build --target golden_results_maker
//   build/tests/golden_results_maker [folder]
//
// The folder defaults to the source tree's tests/fixtures/golden.

#include "tests/app/core/GoldenResults.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace quelvo::app::golden;

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : QUELVO_FIXTURES "/golden";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    int failed = 0;
    for (const TGoldenFastening& fastening : GoldenFastenings()) {
        const std::filesystem::path file = folder / (std::string(fastening.Name) + ".txt");
        const TGoldenRun run = CalculateGoldenText(fastening, QUELVO_SHARED_DIR);
        if (!run.Error.empty()) {
            std::fprintf(stderr, "%s: %s\n", fastening.Name, run.Error.c_str());
            ++failed;
            continue;
        }
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << run.Text;
        out.close();
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            ++failed;
            continue;
        }
        std::printf("%s\n", file.c_str());
    }
    return failed == 0 ? 0 : 1;
}
