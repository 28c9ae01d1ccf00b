#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "orvane/ServerUrl.h"

// The pieces of switching a sensor: find it by its description, read its configuration
// document, replace the boolean state value and post the document back.
namespace orvane {

// Whether a source's own description names the sensor asked for: equal after upper-casing the
// ASCII letters of both (other bytes compare as they are). Never throws; any thread.
bool IsSensorNamed(std::string_view description, std::string_view sensorName);

// http://host:port/<moniker>/config, the address of an object's configuration document (read
// by GET, written by POST). The moniker is ANSI. Throws Error("Host field is empty"); any thread.
std::string SensorConfigURL(const ServerEndpoint& endpoint, const std::string& moniker);

// Replaces the value of a configuration document's first boolean state element by `value`,
// touching no other byte. Gives nothing when the document holds no such element or its value
// cannot be located. A pure function on 8-bit text: never throws (bar bad_alloc); any thread.
std::optional<std::string> EditStateValue(std::string_view text, std::string_view value);

} // namespace orvane
