// Linked into a Qt-free suite that also runs under a locale of the environment: before the tests
// the process takes the locale the environment names, as the program does (the window toolkit
// sets it when the program starts).
#include <clocale>

namespace {
[[maybe_unused]] const bool EnvironmentLocaleSet = std::setlocale(LC_ALL, "") != nullptr;
} // namespace
