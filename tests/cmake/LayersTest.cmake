cmake_minimum_required(VERSION 3.25)
# One row per include: the including file, its folder, the folders it links, the include, and
# whether the layers accept it. The tree: low/ at the bottom, mid/ above it, top/ above both,
# mid/sub/ a folder of its own inside mid/, and tests/ outside every library folder.
include(${QUELVO_MODULES}/QuelvoLayers.cmake)

file(REMOVE_RECURSE ${WORK})
foreach(header low/Low.h mid/Mid.h mid/sub/Sub.h top/Top.h tests/Support.h)
  file(WRITE ${WORK}/${header} "#pragma once\n")
endforeach()
set(folders low mid mid/sub top)

# file | folder | folders below it | include | accepted
set(rows
  "mid/A.cpp|mid|low|low/Low.h|yes"             # down one floor
  "mid/A.cpp|mid|low|mid/Mid.h|yes"             # its own folder, named from the root
  "top/A.cpp|top|mid,low|low/Low.h|yes"         # down two floors through mid
  "mid/A.cpp|mid|low|<vector>|yes"              # not a project header
  "mid/A.cpp|mid|low|<low/Low.h>|yes"           # angle brackets, down one floor
  "mid/A.cpp|mid|low|<Mid.h>|yes"               # a system header that shares a name with one of the folder
  "low/A.cpp|low||<mid/Mid.h>|no"               # angle brackets, up
  "mid/A.cpp|mid|low|<top/Top.h>|no"            # angle brackets, up two floors
  "mid/A.cpp|mid|low|<tests/Support.h>|no"      # angle brackets, outside every library folder
  "mid/A.cpp|mid|low|moc_A.cpp|yes"             # a generated file, not in the tree
  "low/A.cpp|low||mid/Mid.h|no"                 # up
  "mid/A.cpp|mid|low|top/Top.h|no"              # up two floors
  "mid/A.cpp|mid|low|mid/sub/Sub.h|no"          # a folder inside its own, not linked
  "mid/sub/A.cpp|mid/sub|mid,low|mid/Mid.h|yes" # the folder around it, linked
  "mid/A.cpp|mid|low|Mid.h|no"                  # bare name of its own folder
  "mid/A.cpp|mid|low|../low/Low.h|no"           # relative path
  "mid/A.cpp|mid|low|low/../top/Top.h|no"       # a dotted path up, through a folder it links
  "mid/A.cpp|mid|low|<low/../top/Top.h>|no"     # the same in angle brackets
  "top/A.cpp|top|mid,low|mid/../low/Low.h|yes"  # a dotted path down is down
  "mid/A.cpp|mid|low|tests/Support.h|no")       # outside every library folder

set(failures 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 file)
  list(GET fields 1 folder)
  list(GET fields 2 sees)
  list(GET fields 3 header)
  list(GET fields 4 accepted)
  string(REPLACE "," ";" sees "${sees}")
  if(header MATCHES "^<")
    file(WRITE ${WORK}/${file} "#include ${header}\n")
  else()
    file(WRITE ${WORK}/${file} "#include \"${header}\" // comment\n")
  endif()
  quelvo_layer_include_faults(faults ROOT ${WORK} FILE ${file} FOLDER ${folder} SEES ${sees} FOLDERS ${folders})
  if(accepted STREQUAL "yes" AND faults)
    message(SEND_ERROR "${file} including ${header} was refused: ${faults}")
    math(EXPR failures "${failures} + 1")
  elseif(accepted STREQUAL "no" AND NOT faults)
    message(SEND_ERROR "${file} including ${header} was accepted")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

# Per target: mid/ holds mid_a, which links low_lib, mid_b, which links nothing, and mid_p, which
# links low_lib privately; top_a, top_b and top_p link one each of them. mid/Leaky.h includes low/.
file(WRITE ${WORK}/mid/Leaky.h "#pragma once\n#include \"low/Low.h\"\n")
file(WRITE ${WORK}/mid/Inner.h "#pragma once\n#include <mid/Leaky.h>\n")
foreach(target low_lib mid_a mid_b mid_p top_a top_b top_p)
  string(REGEX REPLACE "_.*" "" QUELVO_LAYER_FOLDER_${target} ${target})
endforeach()
set(QUELVO_LAYER_USES_mid_a low_lib)
set(QUELVO_LAYER_PASSES_mid_a low_lib)
set(QUELVO_LAYER_USES_mid_p low_lib)
set(QUELVO_LAYER_USES_top_a mid_a)
set(QUELVO_LAYER_USES_top_b mid_b)
set(QUELVO_LAYER_USES_top_p mid_p)

# target | its source | include | accepted
set(rows
  "mid_a|mid/A.cpp|low/Low.h|yes"      # what it links
  "mid_b|mid/B.cpp|low/Low.h|no"       # what only a sibling target of its folder links
  "mid_b|mid/B.cpp|<low/Low.h>|no"     # the same in angle brackets
  "mid_b|mid/B.cpp|mid/Mid.h|yes"      # its own folder
  "mid_a|mid/A.cpp|mid/Leaky.h|yes"    # a header of its folder that includes what it links
  "mid_b|mid/B.cpp|mid/Leaky.h|no"     # a header of its folder that includes what it does not link
  "mid_b|mid/B.cpp|mid/Inner.h|no"     # the same two headers deep
  "mid_p|mid/P.cpp|low/Low.h|yes"      # a private link
  "top_a|top/T.cpp|low/Low.h|yes"      # through a public link of what it links
  "top_b|top/T.cpp|low/Low.h|no"       # through a target that links nothing
  "top_p|top/T.cpp|low/Low.h|no"       # through a private link of what it links
  "top_b|top/T.cpp|mid/Mid.h|yes")     # the folder of what it links
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 target)
  list(GET fields 1 file)
  list(GET fields 2 header)
  list(GET fields 3 accepted)
  if(header MATCHES "^<")
    file(WRITE ${WORK}/${file} "#include ${header}\n")
  else()
    file(WRITE ${WORK}/${file} "#include \"${header}\"\n")
  endif()
  quelvo_layer_target_sees(sees ${target})
  quelvo_layer_target_faults(faults ROOT ${WORK} TARGET ${target} FOLDER ${QUELVO_LAYER_FOLDER_${target}}
    SOURCES ${file} SEES ${sees} FOLDERS ${folders})
  if(accepted STREQUAL "yes" AND faults)
    message(SEND_ERROR "${target}: ${file} including ${header} was refused: ${faults}")
  elseif(accepted STREQUAL "no" AND NOT faults)
    message(SEND_ERROR "${target}: ${file} including ${header} was accepted")
  elseif(accepted STREQUAL "no" AND NOT faults MATCHES "which ${target} does not link")
    message(SEND_ERROR "${target}: ${file} including ${header} was refused without naming the target: ${faults}")
  endif()
endforeach()

# The folder of a path is the longest folder that holds it.
quelvo_layer_folder_of(owner mid/sub/Sub.h ${folders})
if(NOT owner STREQUAL "mid/sub")
  message(SEND_ERROR "mid/sub/Sub.h lies in '${owner}', not in mid/sub")
endif()
quelvo_layer_folder_of(owner middle/X.h ${folders})
if(NOT owner STREQUAL "")
  message(SEND_ERROR "middle/X.h lies in '${owner}', not outside every folder")
endif()

# A row whose verdict (faults or none) is not the one expected ("yes": accepted) is an error.
function(check_verdict accepted faults what)
  if(accepted STREQUAL "yes" AND faults)
    message(SEND_ERROR "${what} was refused: ${faults}")
  elseif(accepted STREQUAL "no" AND NOT faults)
    message(SEND_ERROR "${what} was accepted")
  endif()
endfunction()

# Links: a folder links only folders before it in the layer order, whether or not anything links
# back. folder | the folders it links | accepted
set(order low mid mid/sub top)
set(rows
  "mid|low|yes"         # down
  "top|mid,low|yes"     # down two floors
  "mid|mid|yes"         # a sibling target of its own folder
  "low|mid|no"          # up one floor, closing no cycle
  "mid|low,top|no"      # up two floors beside a link down
  "mid/sub|mid/sub,top|no"  # a folder inside another, up
  "mid|outside|no"      # a folder the order does not know
  "outside|low|no")     # a folder outside the order
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 folder)
  list(GET fields 1 links)
  list(GET fields 2 accepted)
  string(REPLACE "," ";" links "${links}")
  quelvo_layer_link_faults(faults FOLDER ${folder} LINKS ${links} ORDER ${order})
  check_verdict(${accepted} "${faults}" "${folder} linking ${links}")
endforeach()

# Include directories: the repository root is the only one; a generated header's directory in
# the build tree belongs to no folder. directory | accepted
set(rows
  "${WORK}|yes"
  "${WORK}/|yes"
  "${WORK}/low/..|yes"
  "$<BUILD_INTERFACE:${WORK}>|yes"
  "${WORK}/build/generated|yes"
  "${WORK}/top|no"              # a folder above: its headers by bare name
  "${WORK}/low|no"              # a folder below: still past the check of the includes
  "$<BUILD_INTERFACE:${WORK}/top>|no"
  "${WORK}/top/../mid|no"
  "/usr/include/other|no")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 directory)
  list(GET fields 1 accepted)
  quelvo_layer_include_directory_faults(faults TARGET mid_a ROOT ${WORK} GENERATED ${WORK}/build
    DIRECTORIES ${directory})
  check_verdict(${accepted} "${faults}" "the include directory ${directory}")
endforeach()
