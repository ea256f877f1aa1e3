# Fails when a file of a folder below the main window includes a header of app/: the window calls
# into the subsystems, which never call back up into it (README, "Layout").
#   cmake -DSOURCE_DIR=<source tree> -P no_window_includes.cmake
set(folders books hotsync midi pdb platform resources tool workspace)
set(found "")
foreach(folder ${folders})
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]app/")
    foreach(line ${lines})
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
      string(APPEND found "\n  ${shown}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "below the window, these include app/:${found}")
endif()
