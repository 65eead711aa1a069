// The version record that the build puts into each program and library (see VersionInfo.h).
// The numbers come from the build as QUELVO_FILE_VERSION_MAJOR, _MINOR, _RELEASE and _BUILD, the
// file's name as QUELVO_FILE_NAME.

#include "platform/win/VersionInfo.h"

#ifndef QUELVO_FILE_VERSION_MAJOR
#error "the build gives the version numbers"
#endif
#ifndef QUELVO_FILE_NAME
#error "the build gives the file name"
#endif

static_assert(sizeof(QUELVO_FILE_NAME) <= sizeof(Win::TVersionRecord::OriginalFileName),
              "file name too long");

namespace {

[[gnu::used, gnu::section(".quelvo_version")]] const Win::TVersionRecord QuelvoVersionRecord = {
    {'Q', 'V', 'E', 'R', 'S', 'I', 'O', 'N'},
    (uint32_t(QUELVO_FILE_VERSION_MAJOR) << 16) | uint32_t(QUELVO_FILE_VERSION_MINOR),
    (uint32_t(QUELVO_FILE_VERSION_RELEASE) << 16) | uint32_t(QUELVO_FILE_VERSION_BUILD),
    QUELVO_FILE_NAME};

} // namespace
