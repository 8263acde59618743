# Writes tervox-settings.pc at install time, for the prefix the install really uses
# ("cmake --install --prefix P" changes it after configuration). The file finds its prefix
# from where it lies (${pcfiledir}), so that a tree installed under a prefix and moved
# elsewhere keeps working; a library or include folder given as an absolute path outside
# the prefix is written as that path.
#
# Set by the install step: TERVOX_PC_TEMPLATE, TERVOX_PC_LIBDIR_SETTING,
# TERVOX_PC_INCLUDEDIR_SETTING, TERVOX_PC_DESCRIPTION, TERVOX_PC_VERSION.

include("${CMAKE_CURRENT_LIST_DIR}/InstallDirs.cmake")

set(prefix "${CMAKE_INSTALL_PREFIX}")
tervox_installed_dir(full_LIBDIR "${TERVOX_PC_LIBDIR_SETTING}")
tervox_installed_dir(full_INCLUDEDIR "${TERVOX_PC_INCLUDEDIR_SETTING}")
set(pcdir "${full_LIBDIR}/pkgconfig")

# Each folder as "${prefix}/..." where it lies below the prefix, else as it stands.
function(tervox_pc_relative out full)
  file(RELATIVE_PATH below "${prefix}" "${full}")
  if(below MATCHES "^\\.\\.(/|$)" OR IS_ABSOLUTE "${below}")
    set(${out} "${full}" PARENT_SCOPE)
  elseif(below STREQUAL "")
    set(${out} "\${prefix}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${below}" PARENT_SCOPE)
  endif()
endfunction()

tervox_pc_relative(TERVOX_PC_LIBDIR "${full_LIBDIR}")
tervox_pc_relative(TERVOX_PC_INCLUDEDIR "${full_INCLUDEDIR}")
if(TERVOX_PC_LIBDIR MATCHES "^\\\${prefix}")
  file(RELATIVE_PATH up "${pcdir}" "${prefix}")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(TERVOX_PC_PREFIX "\${pcfiledir}/${up}")
else()
  set(TERVOX_PC_PREFIX "${prefix}")
endif()

set(destination "$ENV{DESTDIR}${pcdir}/tervox-settings.pc")
message(STATUS "Installing: ${destination}")
configure_file("${TERVOX_PC_TEMPLATE}" "${destination}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${pcdir}/tervox-settings.pc")
