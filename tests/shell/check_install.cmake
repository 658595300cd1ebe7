# Installs the build into a fresh prefix, checks the installed files and
# starts the installed engine from another directory, over a pipe.
#   cmake -DBUILD=<build dir> -DWORK=<scratch dir> -P check_install.cmake
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
file(MAKE_DIRECTORY ${WORK}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed (${status}):\n${out}\n${err}")
endif()
foreach(installed bin/kelvo bin/kelvo-perft share/man/man6/kelvo.6
        share/kelvo/permhash.bin share/kelvo/perminfo.bin)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}\n${out}")
  endif()
endforeach()

execute_process(COMMAND ${prefix}/bin/kelvo --version
  OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version MATCHES "^Kelvo [0-9.]+\n$")
  message(FATAL_ERROR "--version: status ${status}, printed '${version}'")
endif()

execute_process(COMMAND sh -c "printf 'xboard\\nprotover 2\\nping 1\\nquit\\n' | '${prefix}/bin/kelvo'"
  WORKING_DIRECTORY ${WORK}/elsewhere
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT out MATCHES "feature done=1\n" OR NOT out MATCHES "pong 1\n")
  message(FATAL_ERROR "the installed engine did not answer (${status}):\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
