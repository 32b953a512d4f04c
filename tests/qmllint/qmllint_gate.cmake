# Lints App's QML and fails when a warning of a failing kind remains.
#   cmake -DBINARY_DIR=<build dir> -DREPORT=<scripts/qmllint-report> -DPYTHON=<python3> -P qmllint_gate.cmake
# The lint target itself exits non-zero while findings remain; the report
# decides, so its status is ignored here.
foreach(var BINARY_DIR REPORT PYTHON)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "qmllint_gate: ${var} is not set")
  endif()
endforeach()

execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}" --target App_qmllint_json
  OUTPUT_VARIABLE lint_output ERROR_VARIABLE lint_output)
set(json "${BINARY_DIR}/App_qmllint.json")
if(NOT EXISTS "${json}")
  message("${lint_output}")
  message(FATAL_ERROR "qmllint_gate: ${json} was not written")
endif()
execute_process(
  COMMAND "${PYTHON}" "${REPORT}" "${json}" --files
  RESULT_VARIABLE report_status)
if(NOT report_status EQUAL 0)
  message(FATAL_ERROR "qmllint_gate: the QML has warnings of a failing kind (listed above)")
endif()
