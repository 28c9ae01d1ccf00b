# The two outside library families, libjpeg-turbo (its TurboJPEG API and its libjpeg API) and
# FFmpeg, imported once for the whole tree; every target links them by these names, so a change
# of how they are found touches this file alone.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVANE_TURBOJPEG REQUIRED IMPORTED_TARGET GLOBAL libturbojpeg)
pkg_check_modules(ORVANE_FFMPEG REQUIRED IMPORTED_TARGET GLOBAL libavcodec libavformat libavutil libswscale)
find_package(JPEG REQUIRED)
add_library(orvane::turbojpeg ALIAS PkgConfig::ORVANE_TURBOJPEG)
add_library(orvane::libjpeg ALIAS JPEG::JPEG)
add_library(orvane::ffmpeg ALIAS PkgConfig::ORVANE_FFMPEG)
