# Lints every QML module and fails when a warning of a failing kind remains.
#   cmake -DBINARY_DIR=<build dir> -DREPORT=<scripts/qmllint-report> -DPYTHON=<python3>
#         -DTARGETS=<App;WlQmlControls;...> -P qmllint_gate.cmake
# Each module's lint target writes <target>_qmllint.json; the lint target
# itself exits non-zero while findings remain, the report decides, so its
# status is ignored here.
foreach(var BINARY_DIR REPORT PYTHON TARGETS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "qmllint_gate: ${var} is not set")
  endif()
endforeach()

set(failed "")
foreach(target IN LISTS TARGETS)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}" --target ${target}_qmllint_json
    OUTPUT_VARIABLE lint_output ERROR_VARIABLE lint_output)
  file(GLOB_RECURSE json "${BINARY_DIR}/${target}_qmllint.json" "${BINARY_DIR}/*/${target}_qmllint.json")
  if(NOT json)
    message("${lint_output}")
    message(FATAL_ERROR "qmllint_gate: ${target}_qmllint.json was not written")
  endif()
  list(GET json 0 json)
  execute_process(
    COMMAND "${PYTHON}" "${REPORT}" "${json}" --files
    RESULT_VARIABLE report_status)
  if(NOT report_status EQUAL 0)
    list(APPEND failed ${target})
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "qmllint_gate: the QML of ${failed} has warnings of a failing kind (listed above)")
endif()
