# Writes the SHA-256 of one file the build made for the installation (a language or calculation
# library, a catalogue) into the installation record beside the program, which the program checks
# each such file against before it runs or reads it (project/InstallationRecord.h).
#
#   cmake -DFILE=<built file> -DRECORD=<record file> -DLOCK=<lock file> -P RecordDigest.cmake
#
# The record holds one line "<digest>  <file name>" per file, sorted by name (lines that are not
# of that form are dropped). The line of this file's name is replaced (a rebuilt file is never
# refused for an old digest); the lines of the other files stay. Files made at the same time take
# turns through the lock file. The record is replaced as a whole, never left half written.

foreach(argument FILE RECORD LOCK)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "RecordDigest.cmake: ${argument} is not given")
  endif()
endforeach()

file(SHA256 "${FILE}" digest)
get_filename_component(name "${FILE}" NAME)

file(LOCK "${LOCK}" GUARD PROCESS TIMEOUT 120)
set(names "${name}")
set(digest_${name} "${digest}")
if(EXISTS "${RECORD}")
  file(STRINGS "${RECORD}" previous)
  foreach(line IN LISTS previous)
    if(NOT line MATCHES "^([0-9a-fA-F]+) +\\*?([A-Za-z0-9_.+-]+)$" OR CMAKE_MATCH_2 STREQUAL name)
      continue()
    endif()
    string(LENGTH "${CMAKE_MATCH_1}" length)
    if(length EQUAL 64 AND NOT DEFINED digest_${CMAKE_MATCH_2})
      list(APPEND names "${CMAKE_MATCH_2}")
      set(digest_${CMAKE_MATCH_2} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()
list(SORT names)
set(content "")
foreach(entry IN LISTS names)
  string(APPEND content "${digest_${entry}}  ${entry}\n")
endforeach()
file(WRITE "${RECORD}.part" "${content}")
file(RENAME "${RECORD}.part" "${RECORD}")
file(LOCK "${LOCK}" RELEASE)
