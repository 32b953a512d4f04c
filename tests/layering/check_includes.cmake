# The folders below the state entries never reach up: nothing in services/,
# utils/, models/, config/ or platform/ includes a header of providers/,
# qml/ or views/. (The engine library's own boundary is enforced by its
# build: it cannot even see those headers.)
#
#   cmake -DSOURCE_DIR=<repo>/src -P check_includes.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(violations "")
foreach(folder IN ITEMS services utils models config platform)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](providers|qml|views)/")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
      string(STRIP "${line}" line)
      list(APPEND violations "${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes that reach above their layer:\n  ${text}")
endif()
message(STATUS "No include reaches above its layer")
