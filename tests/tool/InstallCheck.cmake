# cmake -DBUILD=build-folder -DPREFIX=folder [-DMAN=man] -P InstallCheck.cmake
# Installs the build into a fresh folder and checks that the tool comes with its manual
# page, and that the page reads without a warning.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installing ${BUILD} into ${PREFIX} failed")
endif()
foreach(installed bin/tervox-settings share/man/man1/tervox-settings.1
                  share/bash-completion/completions/tervox-settings share/zsh/site-functions/_tervox-settings)
  if(NOT EXISTS ${PREFIX}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
if(NOT MAN)
  message(FATAL_ERROR "man was not found when the build was configured; run: bash scripts/install-deps tool")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 ${MAN} --warnings -E UTF-8 -l ${PREFIX}/share/man/man1/tervox-settings.1
  OUTPUT_VARIABLE page ERROR_VARIABLE warnings RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man reads the page with warnings:\n${warnings}")
endif()
# Each command's line marks what may be left out: [PREFIX], and [MORE...] for pairs after
# the first.
foreach(part "SYNOPSIS" "COMMANDS" "   draw" "   show" "EXIT STATUS" "NO_COLOR"
             "show [PREFIX] [--json]" "set KEY VALUE [MORE...] [--force]" "add LIST [KEY]"
             "diff [A] [B] [--json] [--defaults]" "EXAMPLES" "SEE ALSO" "--color")
  string(FIND "${page}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manual page lacks \"${part}\":\n${page}")
  endif()
endforeach()
message(STATUS "installed with its manual page: ${PREFIX}")
