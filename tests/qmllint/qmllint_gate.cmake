# Lints every QML module and fails when a warning of a failing kind remains.
#   cmake -DBINARY_DIR=<build dir> -DREPORT=<scripts/qmllint-report> -DPYTHON=<python3>
#         -DTARGETS=<App;WlQmlControls;...> -P qmllint_gate.cmake
# Each module's lint target writes <build dir>/<target>_qmllint.json; the
# lint target itself exits non-zero while findings remain, the report
# decides, so its status is ignored here.
foreach(var BINARY_DIR REPORT PYTHON TARGETS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "qmllint_gate: ${var} is not set")
  endif()
endforeach()

# One build of every lint target (they run side by side), then one report
# per module.
set(lint_targets "${TARGETS}")
list(TRANSFORM lint_targets APPEND "_qmllint_json")
# A lint target fails while its module has findings: Ninja goes on with the
# others (-k 0).
set(keep_going "")
if(EXISTS "${BINARY_DIR}/build.ninja")
  set(keep_going -- -k 0)
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}" --target ${lint_targets} ${keep_going}
  OUTPUT_VARIABLE lint_output ERROR_VARIABLE lint_output)
set(failed "")
foreach(target IN LISTS TARGETS)
  set(json "${BINARY_DIR}/${target}_qmllint.json")
  if(NOT EXISTS "${json}")
    message("${lint_output}")
    message(FATAL_ERROR "qmllint_gate: ${json} was not written")
  endif()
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
