# The asan and tsan presets set ORVANE_SANITIZE; the flags then apply to every target of ours.
if(ORVANE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ORVANE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ORVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ORVANE_SANITIZE must be empty, address or thread")
endif()

# Tests that run the embedded browser (Chromium inside Qt WebEngine, not built with the
# sanitizers) need more allowance than the rest, and so do the tests that load the live-video
# control with dlopen; `var` receives the ENVIRONMENT property for gtest_discover_tests (the
# control's tests the ENVIRONMENT_MODIFICATION one, as they set ENVIRONMENT themselves), empty in
# a plain build. ThreadSanitizer takes a single suppressions file, so each group's own lines are
# added to a copy of the common ones, for that group's tests only.
set(ORVANE_SANITIZER_DIR ${PROJECT_SOURCE_DIR}/scripts/sanitizers)
# The options of `make test-tsan` (Makefile), with a group's own suppressions file.
function(orvane_tsan_options var group)
  set(${var} "suppressions=${CMAKE_BINARY_DIR}/tsan-${group}.supp:halt_on_error=0:second_deadlock_stack=1" PARENT_SCOPE)
endfunction()
if(ORVANE_SANITIZE STREQUAL "thread")
  file(READ ${ORVANE_SANITIZER_DIR}/tsan.supp orvane_tsan_common)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVANE_SANITIZER_DIR}/tsan.supp)
  foreach(group webengine loaded-control)
    set(supp ${ORVANE_SANITIZER_DIR}/tsan-${group}.supp)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${supp})
    file(READ ${supp} orvane_tsan_group)
    file(WRITE ${CMAKE_BINARY_DIR}/tsan-${group}.supp "${orvane_tsan_common}${orvane_tsan_group}")
  endforeach()
endif()
function(orvane_webengine_test_environment var)
  if(ORVANE_SANITIZE STREQUAL "address")
    # Chromium frees objects through a base of another size; the check stays on for every
    # other test.
    set(${var} ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:new_delete_type_mismatch=0" PARENT_SCOPE)
  elseif(ORVANE_SANITIZE STREQUAL "thread")
    orvane_tsan_options(options webengine)
    set(${var} ENVIRONMENT "TSAN_OPTIONS=${options}" PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()
function(orvane_loaded_control_test_environment var)
  if(ORVANE_SANITIZE STREQUAL "thread")
    orvane_tsan_options(options loaded-control)
    set(${var} ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=set:${options}" PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()
