# cmake -DCOMMAND=program "-DARGUMENTS=a b" -DOUTPUT=file -P OutputToFile.cmake
# Runs the program and writes what it prints to the file; fails the build when the
# program fails, leaving no file behind.
separate_arguments(ARGUMENTS UNIX_COMMAND "${ARGUMENTS}")
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${COMMAND} ${ARGUMENTS} OUTPUT_FILE ${OUTPUT}.new RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "${COMMAND} ${ARGUMENTS} failed: ${result}")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
