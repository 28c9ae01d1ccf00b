#pragma once
#include <QImage>
#include <string>

namespace orvane::demo::testing {

// A JPEG of picture (quality 90), for fixtures built in the tests themselves.
std::string EncodeJpeg(const QImage& picture);

// A picture whose top half is red and bottom half blue.
QImage RedOverBlue(int width, int height);

} // namespace orvane::demo::testing
