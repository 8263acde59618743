# Writes the Python module's _location.py at install time, for the prefix the install
# really uses ("cmake --install --prefix P" changes it after configuration): the library's
# path relative to the module's folder where both lie below the prefix (so that the tree
# can move), else the library's absolute path (an absolute library or module folder).
#
# Set by the install step: TERVOX_PY_MODULE_DIR_SETTING, TERVOX_PY_LIBRARY_DIR_SETTING,
# TERVOX_PY_LIBRARY_FILE.

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/InstallDirs.cmake")

tervox_installed_dir(full_MODULE "${TERVOX_PY_MODULE_DIR_SETTING}")
tervox_installed_dir(full_LIBRARY "${TERVOX_PY_LIBRARY_DIR_SETTING}")

if(NOT IS_ABSOLUTE "${TERVOX_PY_MODULE_DIR_SETTING}" AND NOT IS_ABSOLUTE "${TERVOX_PY_LIBRARY_DIR_SETTING}")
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
