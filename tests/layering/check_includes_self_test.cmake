# Proves the layer fence (check_includes.cmake) against small trees: the
# correct tree under fixtures/good passes, and each wrong include, laid over
# a copy of it from fixtures/<case>, fails with the crossing named.
#
#   cmake -DCHECK=<check_includes.cmake> -DFIXTURES=<fixtures> \
#         -DLAYER_DOC=<repo>/docs/architecture.md -DWORK_DIR=<scratch> -P check_includes_self_test.cmake
cmake_minimum_required(VERSION 3.24)
foreach(var IN ITEMS CHECK FIXTURES LAYER_DOC WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(failures "")

# wl_case(<name> [OVERLAY <fixture>] [ALLOW <file>] [DOC <file>] PASS | FAIL <text>)
function(wl_case name)
  cmake_parse_arguments(C "PASS" "OVERLAY;ALLOW;DOC;FAIL" "" ${ARGN})
  set(failure "")
  set(tree "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${tree}")
  file(COPY "${FIXTURES}/good/src" DESTINATION "${tree}")
  if(C_OVERLAY)
    file(COPY "${FIXTURES}/${C_OVERLAY}/src" DESTINATION "${tree}")
  endif()
  set(doc "${LAYER_DOC}")
  if(C_DOC)
    set(doc "${FIXTURES}/${C_DOC}")
  endif()
  set(args "-DSOURCE_DIR=${tree}/src" "-DLAYER_DOC=${doc}")
  if(C_ALLOW)
    list(APPEND args "-DALLOW_FILE=${FIXTURES}/${C_ALLOW}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" ${args} -P "${CHECK}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\n]+" " " said "${out}${err}")
  if(C_PASS AND NOT rc EQUAL 0)
    set(failure "${name}: should pass, failed: ${said}")
  elseif(C_FAIL AND rc EQUAL 0)
    set(failure "${name}: should fail with \"${C_FAIL}\", passed")
  elseif(C_FAIL)
    string(FIND "${said}" "${C_FAIL}" at)
    if(at EQUAL -1)
      set(failure "${name}: should fail with \"${C_FAIL}\", said: ${said}")
    endif()
  endif()
  if(failure)
    list(APPEND failures "${failure}")
    set(failures "${failures}" PARENT_SCOPE)
  else()
    message(STATUS "${name}: as expected")
  endif()
endfunction()

# Correct trees, including a bare name that a folder of its own shadows and
# a known crossing on the allow-list.
wl_case(good PASS)
wl_case(allowed_crossing OVERLAY wrong_full_path ALLOW allow_known.txt PASS)

# One wrong include of each kind.
wl_case(full_path OVERLAY wrong_full_path
  FAIL "services/reach_up.cpp: #include \"providers/scope.h\" reaches providers/scope.h (services may not include providers)")
wl_case(angle_brackets OVERLAY wrong_angle
  FAIL "models/reach_up.cpp: #include <services/history.h> reaches services/history.h (models may not include services)")
wl_case(angle_brackets_bare OVERLAY wrong_angle_bare
  FAIL "views/reach_up.cpp: #include <theme.h> reaches qml/theme.h (views may not include qml)")
wl_case(relative_path OVERLAY wrong_relative
  FAIL "services/reach_up.cpp: #include \"../providers/scope.h\" reaches providers/scope.h (services may not include providers)")
wl_case(bare_name OVERLAY wrong_bare_name
  FAIL "providers/reach_up.cpp: #include \"badge.h\" reaches views/badge.h (providers may not include views)")
wl_case(bare_name_to_qml OVERLAY wrong_bare_to_qml
  FAIL "screens/chat/reach_up.cpp: #include \"theme.h\" reaches qml/theme.h (screens/chat may not include qml)")
wl_case(views_to_screen OVERLAY wrong_views_to_screen
  FAIL "views/reach_screen.cpp: #include \"screens/chat/chat_state.h\" reaches screens/chat/chat_state.h (views may not include screens/chat)")
wl_case(views_to_screen_bare OVERLAY wrong_views_to_screen_bare
  FAIL "views/reach_screen.cpp: #include \"row_model.h\" reaches screens/chat/timeline/row_model.h (views may not include screens/chat)")
wl_case(screen_to_screen OVERLAY wrong_screen_to_screen
  FAIL "screens/login/reach_chat.cpp: #include \"screens/chat/timeline/row_model.h\" reaches screens/chat/timeline/row_model.h (screens/login may not include screens/chat)")
wl_case(screen_to_screen_bare OVERLAY wrong_screen_to_screen_bare
  FAIL "screens/login/reach_chat.cpp: #include \"chat_state.h\" reaches screens/chat/chat_state.h (screens/login may not include screens/chat)")

# A folder the table does not place, an allow-list entry nothing needs, a
# document without the table.
wl_case(unplaced_folder OVERLAY wrong_unplaced
  FAIL "Files in a folder the layer table does not name: plugins/extra.h")
wl_case(stale_allowance ALLOW allow_stale.txt
  FAIL "Allow-list entries that no include needs any more (remove them): services/history.h -> providers/scope.h")
wl_case(no_table DOC no_table.md FAIL "has no fenced block marked \"layers\"")

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The layer check did not do what it should:\n  ${text}")
endif()
message(STATUS "The layer check passes the correct trees and fails each wrong include")
