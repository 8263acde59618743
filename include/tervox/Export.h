// Visibility of the library's public classes. Symbols are hidden by default; the classes
// a host may use carry TERVOX_SETTINGS_EXPORT.
#ifndef TERVOX_EXPORT_H
#define TERVOX_EXPORT_H

#if defined(_WIN32)
#  if defined(TERVOX_SETTINGS_BUILDING)
#    define TERVOX_SETTINGS_EXPORT __declspec(dllexport)
#  else
#    define TERVOX_SETTINGS_EXPORT __declspec(dllimport)
#  endif
#else
#  define TERVOX_SETTINGS_EXPORT __attribute__((visibility("default")))
#endif

#endif
