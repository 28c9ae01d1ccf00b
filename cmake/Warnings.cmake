# Warnings and shared compile definitions live on one INTERFACE target; nothing touches the
# global flags. The ci preset turns every warning into an error (CMAKE_COMPILE_WARNING_AS_ERROR).
add_library(orvane_warnings INTERFACE)
add_library(orvane::warnings ALIAS orvane_warnings)
target_compile_options(orvane_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>)

# Qt programs add this one as well.
add_library(orvane_qt_defaults INTERFACE)
add_library(orvane::qt_defaults ALIAS orvane_qt_defaults)
target_compile_definitions(orvane_qt_defaults INTERFACE
  QT_NO_URL_CAST_FROM_STRING QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER)

# Called once at the end of the top-level list: every target built from `dir` and the folders
# below it gets the warnings and the hardening (cmake/Hardening.cmake), also one whose folder
# forgot them (a fuzz target, a test helper). Only inside this build: an installed library does
# not hand our flags to its users.
function(orvane_build_flags_on_every_target dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:orvane::warnings> $<BUILD_INTERFACE:orvane::hardening>)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    orvane_build_flags_on_every_target(${subdir})
  endforeach()
endfunction()
