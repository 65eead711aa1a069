# The layers of the build: every folder's library may include headers of its own folder and of
# the folders of the libraries it links (directly or through them), never of a folder above it.
# Includes name their header from the repository root ("project/ResultIds.h"), the one include
# root of every library. quelvo_check_layers() runs at the end of the configuration and stops it
# on the first file that includes upwards, sideways or by a bare name.
#
# The per-file rule (quelvo_layer_include_faults) also runs in script mode (cmake -P), where the
# table test under tests/cmake calls it on small trees of its own.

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

# quelvo_layer_include_faults(<out> ROOT <dir> FILE <repository path> FOLDER <its folder>
#                             SEES <folders below it...> FOLDERS <every known folder...>):
# one line per quoted include of the file that breaks the layers. An include that names no file
# of the repository (a system or generated header) is not the layers' business.
function(quelvo_layer_include_faults out)
  cmake_parse_arguments(ARG "" "ROOT;FILE;FOLDER" "SEES;FOLDERS" ${ARGN})
  set(faults "")
  file(STRINGS "${ARG_ROOT}/${ARG_FILE}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(here "${ARG_FILE}" DIRECTORY)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(EXISTS "${ARG_ROOT}/${header}" AND NOT header MATCHES "^\\.")
      quelvo_layer_folder_of(owner "${header}" ${ARG_FOLDERS})
      if(owner STREQUAL "")
        list(APPEND faults "${ARG_FILE}: \"${header}\" lies outside every library folder")
      elseif(NOT owner STREQUAL ARG_FOLDER AND NOT owner IN_LIST ARG_SEES)
        list(APPEND faults "${ARG_FILE}: \"${header}\" belongs to ${owner}, which ${ARG_FOLDER} does not link")
      endif()
    elseif(EXISTS "${ARG_ROOT}/${here}/${header}")
      list(APPEND faults "${ARG_FILE}: \"${header}\" does not name its folder from the repository root")
    endif()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# The folders below a folder, through the folder graph "QUELVO_LAYER_BELOW_<folder>" variables.
function(quelvo_layer_closure out folder)
  set(seen "")
  set(queue ${QUELVO_LAYER_BELOW_${folder}})
  while(queue)
    list(POP_FRONT queue next)
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      list(APPEND queue ${QUELVO_LAYER_BELOW_${next}})
    endif()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# quelvo_check_layers(): checks every file of every layer folder (with its subfolders that are
# no layer of their own). A folder that links a folder linking it back is a fault too.
function(quelvo_check_layers)
  get_property(targets GLOBAL PROPERTY QUELVO_LAYER_TARGETS)
  set(folders "")
  foreach(target IN LISTS targets)
    get_target_property(folder ${target} QUELVO_FOLDER)
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  # The folder graph from what each target links.
  foreach(target IN LISTS targets)
    get_target_property(folder ${target} QUELVO_FOLDER)
    get_target_property(type ${target} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      if(TARGET "${link}")
        get_target_property(below "${link}" QUELVO_FOLDER)
        if(below AND NOT below STREQUAL folder)
          list(APPEND QUELVO_LAYER_BELOW_${folder} ${below})
        endif()
      endif()
    endforeach()
  endforeach()
  set(faults "")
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
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Includes that break the layers (a library includes only its own folder and the "
      "folders of the libraries it links):\n  ${text}")
  endif()
endfunction()
