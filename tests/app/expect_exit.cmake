# Runs one command and checks its exit status and standard error, for the
# tests of the real executable whose point is both (a refusal must be loud and
# end the run). Arguments (-D): COMMAND (a ;-list), EXPECT_STATUS (0 or "nonzero"),
# STDERR_MATCH (a regular expression; empty: not checked).
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
if(EXPECT_STATUS STREQUAL "nonzero")
  if(status EQUAL 0)
    message(FATAL_ERROR "expected a non-zero exit; got 0. stderr:\n${err}")
  endif()
elseif(NOT status EQUAL EXPECT_STATUS)
  message(FATAL_ERROR "expected exit ${EXPECT_STATUS}; got ${status}. stderr:\n${err}")
endif()
if(STDERR_MATCH AND NOT err MATCHES "${STDERR_MATCH}")
  message(FATAL_ERROR "stderr does not match \"${STDERR_MATCH}\":\n${err}")
endif()
