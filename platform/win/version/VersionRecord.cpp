// The version record that the build puts into each program and library (see VersionInfo.h).
// The numbers come from the build as QUELVO_FILE_VERSION_MAJOR, _MINOR, _RELEASE and _BUILD.

#include "platform/win/VersionInfo.h"

#ifndef QUELVO_FILE_VERSION_MAJOR
#error "the build gives the version numbers"
#endif

namespace {

[[gnu::used, gnu::section(".quelvo_version")]] const Win::TVersionRecord QuelvoVersionRecord = {
    {'Q', 'V', 'E', 'R', 'S', 'I', 'O', 'N'},
    (uint32_t(QUELVO_FILE_VERSION_MAJOR) << 16) | uint32_t(QUELVO_FILE_VERSION_MINOR),
    (uint32_t(QUELVO_FILE_VERSION_RELEASE) << 16) | uint32_t(QUELVO_FILE_VERSION_BUILD)};

} // namespace
