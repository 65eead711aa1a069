# The layers of the build: every library may include headers of its own folder and of the
# folders of the libraries it links itself (directly or through them), never of a folder above it
# nor of one that only a sibling library of its folder links.
# A folder's libraries link only folders added to the build before it (the layer order).
# Includes name their header from the repository root ("project/ResultIds.h"), the one include
# directory of every library; a path with dots is normalised before its folder is found.
# quelvo_check_layers() runs at the end of the configuration and stops it on the first link
# upwards, extra include directory, or file that includes upwards, sideways or by a bare name.
#
# The per-file, per-target and per-folder rules (quelvo_layer_include_faults,
# quelvo_layer_target_faults, quelvo_layer_link_faults, quelvo_layer_include_directory_faults) also
# run in script mode (cmake -P), where the table test under tests/cmake calls them on small trees
# of its own.

# quelvo_layer(<target>): puts a library or program that is not made by quelvo_library into the
# layers: the include root, and its folder (the current source folder) for the check.
function(quelvo_layer target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
  else()
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(TARGET ${target} PROPERTY QUELVO_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY QUELVO_LAYER_TARGETS ${target})
endfunction()

# The folder of a repository path: the longest of the known folders that holds it, or "".
function(quelvo_layer_folder_of out path)
  set(best "")
  foreach(folder IN LISTS ARGN)
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" best_length)
    if(length GREATER best_length)
      string(FIND "${path}" "${folder}/" at)
      if(at EQUAL 0)
        set(best ${folder})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# quelvo_layer_repository_includes(<out> ROOT <dir> FILE <repository path>): the includes of the
# file, quoted or in angle brackets, that name a file of the repository from its root. Others (a
# system, Qt or generated header) are not the layers' business.
function(quelvo_layer_repository_includes out)
  cmake_parse_arguments(ARG "" "ROOT;FILE" "" ${ARGN})
  set(headers "")
  file(STRINGS "${ARG_ROOT}/${ARG_FILE}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*(\"([^\"]*)\"|<([^>]*)>)")
      set(header "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
      # "project/../app/X.h" is app/X.h: the folder is found from the normalised path.
      cmake_path(NORMAL_PATH header)
      if(EXISTS "${ARG_ROOT}/${header}" AND NOT header MATCHES "^\\." AND NOT IS_ABSOLUTE "${header}")
        list(APPEND headers "${header}")
      endif()
    endif()
  endforeach()
  set(${out} "${headers}" PARENT_SCOPE)
endfunction()

# quelvo_layer_include_faults(<out> ROOT <dir> FILE <repository path> FOLDER <its folder>
#                             SEES <folders below it...> FOLDERS <every known folder...>
#                             [BY <the target that compiles it>]):
# one line per include of the file that breaks the layers: a repository header (quoted or in angle
# brackets) of a folder that is not its own and not below it, or outside every library folder, and
# a quoted include that names a header of its own directory without the folder. An include that
# names no file of the repository (a system or generated header) is not the layers' business.
function(quelvo_layer_include_faults out)
  cmake_parse_arguments(ARG "" "ROOT;FILE;FOLDER;BY" "SEES;FOLDERS" ${ARGN})
  if(NOT ARG_BY)
    set(ARG_BY ${ARG_FOLDER})
  endif()
  set(faults "")
  quelvo_layer_repository_includes(headers ROOT ${ARG_ROOT} FILE ${ARG_FILE})
  foreach(header IN LISTS headers)
    quelvo_layer_folder_of(owner "${header}" ${ARG_FOLDERS})
    if(owner STREQUAL "")
      list(APPEND faults "${ARG_FILE}: \"${header}\" lies outside every library folder")
    elseif(NOT owner STREQUAL ARG_FOLDER AND NOT owner IN_LIST ARG_SEES)
      list(APPEND faults "${ARG_FILE}: \"${header}\" belongs to ${owner}, which ${ARG_BY} does not link")
    endif()
  endforeach()
  file(STRINGS "${ARG_ROOT}/${ARG_FILE}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(here "${ARG_FILE}" DIRECTORY)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if((NOT EXISTS "${ARG_ROOT}/${header}" OR header MATCHES "^\\.") AND EXISTS "${ARG_ROOT}/${here}/${header}")
      list(APPEND faults "${ARG_FILE}: \"${header}\" does not name its folder from the repository root")
    endif()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# quelvo_layer_target_faults(<out> ROOT <dir> TARGET <name> FOLDER <its folder>
#                            SOURCES <repository paths...> SEES <folders it reaches...>
#                            FOLDERS <every known folder...> [CHECKED <variable>]):
# the faults of one target: its sources and the headers of its own folder they include (directly
# or through each other) against the folders the target itself reaches through its links - not
# what a sibling target of the same folder links. CHECKED receives every file it checked.
function(quelvo_layer_target_faults out)
  cmake_parse_arguments(ARG "" "ROOT;TARGET;FOLDER;CHECKED" "SOURCES;SEES;FOLDERS" ${ARGN})
  set(faults "")
  set(checked "")
  set(queue ${ARG_SOURCES})
  while(queue)
    list(POP_FRONT queue file)
    if(file IN_LIST checked)
      continue()
    endif()
    list(APPEND checked ${file})
    quelvo_layer_include_faults(file_faults ROOT ${ARG_ROOT} FILE ${file} FOLDER ${ARG_FOLDER}
      SEES ${ARG_SEES} FOLDERS ${ARG_FOLDERS} BY ${ARG_TARGET})
    list(APPEND faults ${file_faults})
    quelvo_layer_repository_includes(headers ROOT ${ARG_ROOT} FILE ${file})
    foreach(header IN LISTS headers)
      quelvo_layer_folder_of(owner "${header}" ${ARG_FOLDERS})
      if(owner STREQUAL ARG_FOLDER)
        list(APPEND queue ${header})
      endif()
    endforeach()
  endwhile()
  set(${out} "${faults}" PARENT_SCOPE)
  if(ARG_CHECKED)
    set(${ARG_CHECKED} "${checked}" PARENT_SCOPE)
  endif()
endfunction()

# quelvo_layer_link_faults(<out> FOLDER <its folder> LINKS <folders it links...> ORDER <folders...>):
# one line per folder the folder links that does not come before it in the layer order (the order
# the build adds the folders in, lowest first). A link upwards is a fault even when nothing links
# back: it would let the folder's files include every header of the folder above.
function(quelvo_layer_link_faults out)
  cmake_parse_arguments(ARG "" "FOLDER" "LINKS;ORDER" ${ARGN})
  set(faults "")
  list(FIND ARG_ORDER "${ARG_FOLDER}" level)
  if(level EQUAL -1)
    list(APPEND faults "${ARG_FOLDER} is no folder of the layer order")
  endif()
  foreach(link IN LISTS ARG_LINKS)
    list(FIND ARG_ORDER "${link}" below)
    if(NOT link STREQUAL ARG_FOLDER AND (below EQUAL -1 OR NOT below LESS level))
      list(APPEND faults "${ARG_FOLDER} links ${link}, which is not below it in the layer order")
    endif()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# quelvo_layer_include_directory_faults(<out> TARGET <name> ROOT <dir> [GENERATED <dir>]
#                                       DIRECTORIES <its include directories...>):
# one line per include directory of the target other than the repository root: a directory of a
# folder would let its headers be named without their folder, past the check of the includes.
# Directories under GENERATED (the build tree's generated headers) belong to no folder.
function(quelvo_layer_include_directory_faults out)
  cmake_parse_arguments(ARG "" "TARGET;ROOT;GENERATED" "DIRECTORIES" ${ARGN})
  set(faults "")
  cmake_path(SET root NORMALIZE "${ARG_ROOT}/")
  foreach(directory IN LISTS ARG_DIRECTORIES)
    string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" path "${directory}")
    if(path MATCHES "^\\$<INSTALL_INTERFACE:")
      continue()
    endif()
    cmake_path(SET path NORMALIZE "${path}/")
    if(path STREQUAL root)
      continue()
    endif()
    if(ARG_GENERATED)
      cmake_path(IS_PREFIX ARG_GENERATED "${path}" NORMALIZE generated)
      if(generated)
        continue()
      endif()
    endif()
    list(APPEND faults "${ARG_TARGET} adds the include directory ${directory}: the repository root is the only one")
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# Everything reached from the given names by following the "<step><name>" variables, each
# name once, in the order first reached.
function(quelvo_layer_walk out step)
  set(seen "")
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue next)
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      list(APPEND queue ${${step}${next}})
    endif()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# The folders a target compiles against: those of the targets it links ("QUELVO_LAYER_USES_<target>"
# variables) and, through them, of what each of those hands on to the targets that link it (its
# public and interface links, "QUELVO_LAYER_PASSES_<target>"; not its private ones). The folder of a
# target is "QUELVO_LAYER_FOLDER_<target>".
function(quelvo_layer_target_sees out target)
  quelvo_layer_walk(seen QUELVO_LAYER_PASSES_ ${QUELVO_LAYER_USES_${target}})
  set(folders "")
  foreach(next IN LISTS seen)
    list(APPEND folders ${QUELVO_LAYER_FOLDER_${next}})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

# The folders below a folder, through the folder graph "QUELVO_LAYER_BELOW_<folder>" variables.
function(quelvo_layer_closure out folder)
  quelvo_layer_walk(seen QUELVO_LAYER_BELOW_ ${QUELVO_LAYER_BELOW_${folder}})
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# The repository paths of a target's C and C++ sources in the source tree (generated ones, in the
# build tree, are not).
function(quelvo_layer_target_sources out target)
  set(result "")
  get_target_property(sources ${target} SOURCES)
  get_target_property(directory ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(c|cc|cpp|cxx|h|hh|hpp)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${directory} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE generated)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${path}" NORMALIZE inside)
    if(inside AND NOT generated AND EXISTS "${path}")
      file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} "${path}")
      list(APPEND result "${path}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# quelvo_check_layers(): checks every target's sources (and the headers of its folder they
# include) against what that target links, and every other file of every layer folder (with its
# subfolders that are no layer of their own) against what the folder's targets link together. A
# folder that links a folder linking it back is a fault too.
function(quelvo_check_layers)
  get_property(targets GLOBAL PROPERTY QUELVO_LAYER_TARGETS)
  set(folders "")
  foreach(target IN LISTS targets)
    get_target_property(folder ${target} QUELVO_FOLDER)
    set(QUELVO_LAYER_FOLDER_${target} ${folder})
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  # The target graph and the folder graph from what each target links.
  foreach(target IN LISTS targets)
    get_target_property(folder ${target} QUELVO_FOLDER)
    get_target_property(type ${target} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    set(QUELVO_LAYER_USES_${target} "")
    set(QUELVO_LAYER_PASSES_${target} "")
    foreach(link IN LISTS links interface_links)
      if(TARGET "${link}")
        get_target_property(below "${link}" QUELVO_FOLDER)
        if(below)
          list(APPEND QUELVO_LAYER_USES_${target} ${link})
          if(link IN_LIST interface_links)
            list(APPEND QUELVO_LAYER_PASSES_${target} ${link})
          endif()
          if(NOT below STREQUAL folder)
            list(APPEND QUELVO_LAYER_BELOW_${folder} ${below})
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
  set(faults "")
  get_property(order GLOBAL PROPERTY QUELVO_LAYER_ORDER)
  foreach(folder IN LISTS folders)
    set(links ${QUELVO_LAYER_BELOW_${folder}})
    list(REMOVE_DUPLICATES links)
    quelvo_layer_link_faults(link_faults FOLDER ${folder} LINKS ${links} ORDER ${order})
    list(APPEND faults ${link_faults})
  endforeach()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    set(directories "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(directories ${target} INCLUDE_DIRECTORIES)
    endif()
    get_target_property(interface_directories ${target} INTERFACE_INCLUDE_DIRECTORIES)
    set(all_directories "")
    foreach(directory IN LISTS directories interface_directories)
      if(directory)
        list(APPEND all_directories "${directory}")
      endif()
    endforeach()
    quelvo_layer_include_directory_faults(directory_faults TARGET ${target} ROOT ${CMAKE_SOURCE_DIR}
      GENERATED ${CMAKE_BINARY_DIR} DIRECTORIES ${all_directories})
    list(APPEND faults ${directory_faults})
  endforeach()
  foreach(target IN LISTS targets)
    get_target_property(folder ${target} QUELVO_FOLDER)
    quelvo_layer_target_sees(sees ${target})
    quelvo_layer_target_sources(sources ${target})
    quelvo_layer_target_faults(target_faults ROOT ${CMAKE_SOURCE_DIR} TARGET ${target} FOLDER ${folder}
      SOURCES ${sources} SEES ${sees} FOLDERS ${folders} CHECKED checked)
    list(APPEND faults ${target_faults})
    list(APPEND checked_in_${folder} ${checked})
  endforeach()
  foreach(folder IN LISTS folders)
    quelvo_layer_closure(sees ${folder})
    foreach(below IN LISTS sees)
      quelvo_layer_closure(back ${below})
      if(folder IN_LIST back AND NOT below STREQUAL folder)
        list(APPEND faults "${folder} and ${below} link each other")
      endif()
    endforeach()
    file(GLOB_RECURSE files RELATIVE ${CMAKE_SOURCE_DIR}
      ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    foreach(file IN LISTS files)
      if(file IN_LIST checked_in_${folder})
        continue()
      endif()
      quelvo_layer_folder_of(owner "${file}" ${folders})
      # A subfolder with a CMakeLists.txt of its own is a layer of its own, built or not (the
      # Qt-free configuration leaves the window folders out).
      get_filename_component(directory "${file}" DIRECTORY)
      while(NOT directory STREQUAL folder AND NOT EXISTS ${CMAKE_SOURCE_DIR}/${directory}/CMakeLists.txt)
        get_filename_component(directory "${directory}" DIRECTORY)
      endwhile()
      if(owner STREQUAL folder AND directory STREQUAL folder)
        quelvo_layer_include_faults(file_faults ROOT ${CMAKE_SOURCE_DIR} FILE ${file} FOLDER ${folder}
          SEES ${sees} FOLDERS ${folders})
        list(APPEND faults ${file_faults})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES faults)
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Links and includes that break the layers (a library links only folders below "
      "its own, adds no include directory but the repository root, and includes only its own folder and the "
      "folders of the libraries it links):\n  ${text}")
  endif()
endfunction()
