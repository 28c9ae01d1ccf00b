# The hardening Debian builds its own packages with: sources fortified, stacks protected,
# relocations read-only and bound at start, position-independent programs. The flags are the ones
# `dpkg-buildflags` gives (with every hardening feature on), so the build follows the
# distribution's policy as it changes; without dpkg the same set is spelled out here.
# Only the plain build gets them: the sanitizers bring their own checks, and a fortified libc call
# hides an overflow from AddressSanitizer. Like the warnings, they sit on one INTERFACE target
# that every target of ours links inside this build (cmake/Warnings.cmake); an installed library
# does not hand them to its users.
add_library(orvane_hardening INTERFACE)
add_library(orvane::hardening ALIAS orvane_hardening)

option(ORVANE_HARDENING "Build with the hardening flags of Debian's dpkg-buildflags (never with sanitizers)" ON)
set(orvane_harden ${ORVANE_HARDENING})
if(NOT ORVANE_SANITIZE STREQUAL "" OR ORVANE_FUZZ)
  set(orvane_harden OFF)
endif()

# One kind of dpkg-buildflags' flags as a list, or nothing without dpkg-buildflags.
function(orvane_dpkg_buildflags var kind)
  set(${var} "" PARENT_SCOPE)
  if(NOT ORVANE_DPKG_BUILDFLAGS)
    return()
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${ORVANE_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${result})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${var} ${flags} PARENT_SCOPE)
endfunction()

if(orvane_harden)
  find_program(ORVANE_DPKG_BUILDFLAGS dpkg-buildflags)
  orvane_dpkg_buildflags(orvane_cppflags CPPFLAGS)
  orvane_dpkg_buildflags(orvane_cxxflags CXXFLAGS)
  orvane_dpkg_buildflags(orvane_ldflags LDFLAGS)
  if(NOT ORVANE_DPKG_BUILDFLAGS)
    set(orvane_cppflags -D_FORTIFY_SOURCE=2)
    set(orvane_cxxflags -fstack-protector-strong -Wformat -Werror=format-security)
    set(orvane_ldflags -Wl,-z,relro -Wl,-z,now)
  endif()
  # The build type chooses optimisation and debug information, and the paths stay as they are
  # (the prefix map names the folder dpkg-buildflags ran in, which is no folder of the build).
  # Fortification needs an optimised build: in a Debug build glibc would only warn that it is off.
  set(orvane_compile_flags "")
  foreach(flag IN LISTS orvane_cppflags orvane_cxxflags)
    if(flag MATCHES "^-(g.*|O.*|f(file|debug|macro)-prefix-map=.*)$")
      continue()
    elseif(flag MATCHES "^-D_FORTIFY_SOURCE")
      list(APPEND orvane_compile_flags "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>"
                                       "$<$<NOT:$<CONFIG:Debug>>:${flag}>")
    else()
      list(APPEND orvane_compile_flags ${flag})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES orvane_compile_flags)
  target_compile_options(orvane_hardening INTERFACE ${orvane_compile_flags})
  target_link_options(orvane_hardening INTERFACE ${orvane_ldflags})
  # Position-independent everything: -fPIE/-fPIC to compile, -pie to link a program.
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  set_target_properties(orvane_hardening PROPERTIES INTERFACE_POSITION_INDEPENDENT_CODE ON)
  message(STATUS "Hardening: ${orvane_compile_flags} ${orvane_ldflags}")
endif()
