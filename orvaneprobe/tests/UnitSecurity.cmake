# cmake -DANALYZE=systemd-analyze -DUNIT=file.service -DLIMIT=2.0 -P UnitSecurity.cmake
# Rates a unit file as systemd would run it (offline: no running manager needed) and fails when
# its exposure is above LIMIT. The rating's own table is printed so a failure shows what to tighten.
execute_process(COMMAND ${ANALYZE} security --offline=yes --no-pager ${UNIT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "systemd-analyze security failed (${status})")
endif()
if(NOT out MATCHES "Overall exposure level for [^:]+: ([0-9]+\\.[0-9]+)")
  message(FATAL_ERROR "no overall exposure level in the output")
endif()
set(level ${CMAKE_MATCH_1})
if(level GREATER LIMIT)
  message(FATAL_ERROR "exposure ${level} is above ${LIMIT}")
endif()
message(STATUS "exposure ${level}, at most ${LIMIT}")
