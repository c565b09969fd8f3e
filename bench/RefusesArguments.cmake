# Runs PROGRAM with ARGS (separated by "|") and passes when the program
# refuses them at once: exit code 2 and an error stream matching EXPECT,
# with a usage line. A program that runs its benchmarks instead fails here
# by the time limit.
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(
  COMMAND ${PROGRAM} ${arguments}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  TIMEOUT 60)
if(NOT status STREQUAL "2")
  message(FATAL_ERROR "exit status '${status}', expected 2\n"
                      "output:\n${output}\nerror stream:\n${errors}")
endif()
if(NOT errors MATCHES "${EXPECT}")
  message(FATAL_ERROR "the error stream does not say '${EXPECT}':\n${errors}")
endif()
if(NOT errors MATCHES "usage: ")
  message(FATAL_ERROR "no usage line on the error stream:\n${errors}")
endif()
