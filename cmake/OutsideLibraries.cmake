# The two outside library families that come through pkg-config, imported once for the whole
# tree; every target links them by these names, so a change of how they are found touches this
# file alone.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVANE_TURBOJPEG REQUIRED IMPORTED_TARGET GLOBAL libturbojpeg)
pkg_check_modules(ORVANE_FFMPEG REQUIRED IMPORTED_TARGET GLOBAL libavcodec libavformat libavutil libswscale)
add_library(orvane::turbojpeg ALIAS PkgConfig::ORVANE_TURBOJPEG)
add_library(orvane::ffmpeg ALIAS PkgConfig::ORVANE_FFMPEG)
