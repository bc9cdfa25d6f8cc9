# Fails when a source or header of the layers or of the executable includes
# a file by a path that climbs out of its own folder ("../..."): such a path
# reaches another layer's headers past the include roots that keep each
# layer to the layers below it.
#   cmake -DSOURCE_DIR=<repository> -P CheckLayerIncludes.cmake
file(GLOB_RECURSE files ${SOURCE_DIR}/src/*.hpp ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/app/*.cpp)
set(found "")
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][.][.]?/")
  foreach(line IN LISTS lines)
    string(APPEND found "\n  ${f}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Includes by a path relative to the including file:${found}")
endif()
