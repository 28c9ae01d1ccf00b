# Warnings and shared compile definitions live on one INTERFACE target that every target links;
# nothing touches the global flags.
add_library(orvane_warnings INTERFACE)
add_library(orvane::warnings ALIAS orvane_warnings)
target_compile_options(orvane_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>)

# Qt programs add this one as well.
add_library(orvane_qt_defaults INTERFACE)
add_library(orvane::qt_defaults ALIAS orvane_qt_defaults)
target_compile_definitions(orvane_qt_defaults INTERFACE
  QT_NO_URL_CAST_FROM_STRING QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER)
