# Leaves a new reference database beside the program when there is none.
# INITDB is a command: the program, after its emulator in a cross build.
if(NOT EXISTS "${DB}")
  execute_process(COMMAND ${INITDB} "${DB}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pivaro-initdb failed for ${DB}")
  endif()
endif()
