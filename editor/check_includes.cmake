# Fails when a file of a layer includes a header of a layer it is not built
# on. Run by the build for every layer of the editor (editor/CMakeLists.txt):
#   cmake -DLAYER=<library> -DFILES=<list file> -DALLOWED=<list file>
#         -DKNOWN=<list file> -DROOT=<editor folder> [-DSTAMP=<file>] -P check_includes.cmake
# FILES names the layer's files, one path a line. KNOWN lists every header of
# the editor's layers and of common/ as "<include name> <library>" lines;
# ALLOWED the include names this layer may use (its own and those below it).
cmake_minimum_required(VERSION 3.25)

foreach(var LAYER FILES ALLOWED KNOWN ROOT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_includes.cmake: ${var} is not set")
  endif()
endforeach()

file(STRINGS ${FILES} files)
file(STRINGS ${ALLOWED} allowed)
file(STRINGS ${KNOWN} known_lines)
set(known "")
foreach(line ${known_lines})
  string(REPLACE " " ";" pair "${line}")
  list(GET pair 0 name)
  list(GET pair 1 owner)
  list(APPEND known ${name})
  set(owner_of_${name} ${owner})
endforeach()

set(errors "")
foreach(file ${files})
  cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${ROOT} OUTPUT_VARIABLE shown)
  cmake_path(GET file PARENT_PATH dir)
  cmake_path(RELATIVE_PATH dir BASE_DIRECTORY ${ROOT} OUTPUT_VARIABLE folder)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" name "${line}")
    if(name MATCHES "(^|/)\\.\\./")
      list(APPEND errors "${shown} includes \"${name}\": name project headers from the editor folder (folder/file.h)")
      continue()
    endif()
    string(REGEX REPLACE "^editor/" "" name "${name}")
    # A header beside the file, named without its folder.
    if(NOT name IN_LIST known AND EXISTS ${dir}/${name})
      set(name ${folder}/${name})
    endif()
    if(name IN_LIST known AND NOT name IN_LIST allowed)
      list(APPEND errors
        "${shown} includes ${name}, a header of ${owner_of_${name}}: ${LAYER} may include only its own headers and those of the layers below it")
    endif()
  endforeach()
endforeach()

if(errors)
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "Wrong-way includes:\n  ${text}\n(the layers are described in editor/README.md)")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
endif()
