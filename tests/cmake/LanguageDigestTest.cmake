# The installation record of the built files' digests (cmake/RecordDigest.cmake) on small files:
# a rebuilt library replaces its own line, the other libraries' lines stay, lines not of the
# record's form go, and a missing record is started.
#
#   cmake -DSCRIPT=<RecordDigest.cmake> -DWORK=<scratch folder> -P LanguageDigestTest.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(record "${WORK}/QuelvoResources.sha256")
set(failures "")

function(record_library library)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DFILE=${library} -DRECORD=${record} -DLOCK=${WORK}/record.lock -P ${SCRIPT}
    RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "recording ${library} failed: ${error}")
  endif()
endfunction()

function(expect_record what expected)
  file(READ "${record}" actual)
  if(NOT actual STREQUAL expected)
    set(failures "${failures}${what}:\n  expected:\n${expected}  actual:\n${actual}\n" PARENT_SCOPE)
  endif()
endfunction()

set(eng "${WORK}/QuelvoResources_eng.so")
set(fin "${WORK}/QuelvoResources_fin.so")
file(WRITE "${eng}" "the English library")
file(WRITE "${fin}" "the Finnish library")
string(SHA256 eng1 "the English library")
string(SHA256 fin1 "the Finnish library")

# No record yet: it is started with the one line.
record_library("${eng}")
expect_record("a new record" "${eng1}  QuelvoResources_eng.so\n")

# Another library joins, sorted by name.
record_library("${fin}")
expect_record("a second library" "${eng1}  QuelvoResources_eng.so\n${fin1}  QuelvoResources_fin.so\n")

# A rebuilt library replaces its stale line; a line of another build's library stays; lines that
# are not a digest and a name go.
string(REPEAT "0" 64 zeros)
file(WRITE "${record}"
  "${zeros}  QuelvoResources_eng.so\n${fin1}  QuelvoResources_fin.so\n${zeros}  QuelvoResources_ltu.so\n"
  "not a line of the record\n0123  QuelvoResources_pol.so\n\n")
file(WRITE "${eng}" "the English library, rebuilt")
string(SHA256 eng2 "the English library, rebuilt")
record_library("${eng}")
expect_record("a rebuilt library"
  "${eng2}  QuelvoResources_eng.so\n${fin1}  QuelvoResources_fin.so\n${zeros}  QuelvoResources_ltu.so\n")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "the record of the language libraries: all cases pass")
