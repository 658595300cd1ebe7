# Runs "kelvo bench 5" and compares its node count with the recorded one.
#   cmake -DKELVO=<engine> -DEXPECTED=<file with the count> -P check_bench_signature.cmake
execute_process(COMMAND ${KELVO} bench 5
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "bench 5 ended with status ${status}\n${out}\n${err}")
endif()
if(NOT out MATCHES "bench: ([0-9]+) nodes [0-9]+ nps\n")
  message(FATAL_ERROR "bench 5 printed no node count:\n${out}\n${err}")
endif()
set(nodes ${CMAKE_MATCH_1})
file(READ ${EXPECTED} expected)
string(STRIP "${expected}" expected)
if(NOT nodes STREQUAL expected)
  message(FATAL_ERROR "bench 5: ${nodes} nodes, recorded ${expected} (${EXPECTED}). "
    "A change meant to keep the search must keep the count; one that changes the search updates the file.")
endif()
message(STATUS "bench 5: ${nodes} nodes, as recorded")
