/*
 * Joins a file name to the folder in ORVANE_DEMO_TEST_DATA.
 */
#include "GuiHelpers.h"

namespace orvane::demo::testing {

std::string DataFile(const char* name)
{
    return std::string(ORVANE_DEMO_TEST_DATA) + "/" + name;
}

} // namespace orvane::demo::testing
