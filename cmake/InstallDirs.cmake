# For the scripts that run at install time: an install folder setting (a CMAKE_INSTALL_*DIR
# value, relative to the prefix or absolute) as the full normalised path, without a
# trailing slash, below the prefix the install really uses.
function(tervox_installed_dir out setting)
  set(dir "${setting}")
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  cmake_path(NORMAL_PATH dir)
  string(REGEX REPLACE "/$" "" dir "${dir}")
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()
