# Writes the Python module's _location.py at install time, for the prefix the install
# really uses ("cmake --install --prefix P" changes it after configuration): the library's
# path relative to the module's folder where both lie below the prefix (so that the tree
# can move), else the library's absolute path (an absolute library or module folder).
#
# Set by the install step: TERVOX_PY_MODULE_DIR_SETTING, TERVOX_PY_LIBRARY_DIR_SETTING,
# TERVOX_PY_LIBRARY_FILE.

set(prefix "${CMAKE_INSTALL_PREFIX}")
foreach(kind MODULE LIBRARY)
  set(dir "${TERVOX_PY_${kind}_DIR_SETTING}")
  set(inside_${kind} TRUE)
  if(IS_ABSOLUTE "${dir}")
    set(inside_${kind} FALSE)
  else()
    set(dir "${prefix}/${dir}")
  endif()
  cmake_path(NORMAL_PATH dir)
  string(REGEX REPLACE "/$" "" dir "${dir}")
  set(full_${kind} "${dir}")
endforeach()

if(inside_MODULE AND inside_LIBRARY)
  file(RELATIVE_PATH library "${full_MODULE}" "${full_LIBRARY}/${TERVOX_PY_LIBRARY_FILE}")
else()
  set(library "${full_LIBRARY}/${TERVOX_PY_LIBRARY_FILE}")
endif()

set(destination "$ENV{DESTDIR}${full_MODULE}/_location.py")
message(STATUS "Installing: ${destination}")
file(WRITE "${destination}" "# Written by the install: where the library lies (relative to this folder, or absolute).
LIBRARY = \"${library}\"
")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${full_MODULE}/_location.py")
