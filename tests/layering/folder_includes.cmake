# Fails when a file of src/ or plugins/ includes a header of a folder its own may not use: each
# folder uses only the folders below it in the chain of libraries (README, "Layout"), so that no
# folder reaches back up into one that calls it. Includes are taken however they are spelled
# ("app/x.h", "src/app/x.h", "../app/x.h").
#   cmake -DSOURCE_DIR=<source tree> -P folder_includes.cmake

# Each row: a folder (or one file) of the tree, then what it may include besides itself: folders,
# or single headers. The sorvane-loader program (ui/qt/main.cpp) links the window and its host.
set(below_logic resources midi workspace ui platform)
set(allowed_platform "")
set(allowed_ui platform)
set(allowed_ui/qt ui platform)
set(allowed_ui/qt/main.cpp app ui/qt ${below_logic} pdb books hotsync plugins)
set(allowed_resources ui platform)
set(allowed_midi ui platform)
set(allowed_workspace ui platform)
set(allowed_pdb ${below_logic})
set(allowed_books pdb ${below_logic})
set(allowed_hotsync pdb plugins ${below_logic})
set(allowed_app books hotsync pdb plugins ${below_logic})
set(allowed_tool books hotsync pdb plugins ${below_logic})
# The install libraries share only the interface they export with the program.
set(allowed_plugins hotsync/install_api.h)

set(known platform ui ui/qt resources midi workspace pdb books hotsync app tool plugins)

# The folder of the tree a path (relative to the tree's src/, or starting with plugins/) lies
# in: ui/qt is a folder of its own; a first part outside the tree (a system header) gives "".
function(folder_of path out)
  string(REGEX REPLACE "^plugins/.*" "plugins" path "${path}")
  string(REGEX MATCH "^ui/qt/" qt "${path}")
  if(qt)
    set(folder ui/qt)
  else()
    string(REGEX REPLACE "/.*" "" folder "${path}")
  endif()
  list(FIND known "${folder}" at)
  if(at LESS 0)
    set(folder "")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

set(found "")
file(GLOB_RECURSE files ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
     ${SOURCE_DIR}/plugins/*.h ${SOURCE_DIR}/plugins/*.cpp)
foreach(file ${files})
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
  string(REGEX REPLACE "^src/" "" own "${shown}")
  folder_of("${own}" folder)
  set(allowed ${allowed_${folder}})
  if(DEFINED allowed_${own})
    set(allowed ${allowed_${own}})
  endif()
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" target "${line}")
    if(target MATCHES "^\\.\\.?/")
      get_filename_component(target ${dir}/${target} ABSOLUTE)
      file(RELATIVE_PATH target ${SOURCE_DIR} ${target})
    endif()
    string(REGEX REPLACE "^src/" "" target "${target}")
    folder_of("${target}" to)
    if(to STREQUAL "" OR to STREQUAL folder)
      continue()
    endif()
    list(FIND allowed "${to}" byFolder)
    list(FIND allowed "${target}" byFile)
    if(byFolder LESS 0 AND byFile LESS 0)
      string(APPEND found "\n  ${shown} (${folder} -> ${to}): ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "these include a folder their own may not use:${found}")
endif()
