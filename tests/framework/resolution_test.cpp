/*
 * Checks the lookup from a resolution's name to its width and height, which needs no display
 * object, and the exception for a name not in the table.
 */
#include <gtest/gtest.h>

#include <string>

#include "display.h"
#include "exception.h"

namespace {

using orvo::Display;

TEST(Resolution, NamesGiveTheirSizes) {
    EXPECT_EQ(Display::resolutionNameToSize("720p"), std::make_pair(1280, 720));
    EXPECT_EQ(Display::resolutionNameToSize("1080p"), std::make_pair(1920, 1080));
    EXPECT_EQ(Display::resolutionNameToSize("2160p"), std::make_pair(3840, 2160));
    // The count makes a newly added name fail here until its size is checked too.
    EXPECT_EQ(Display::resolutions.size(), 3u);
}

TEST(Resolution, OtherNamesThrowNamingThemselves) {
    // The empty name must throw as well, its message ending right after the colon and space.
    for (const std::string name : {"1080P", "1080", "", " 720p", "4k"}) {
        try {
            Display::resolutionNameToSize(name);
            ADD_FAILURE() << "no exception for '" << name << "'";
        } catch (const orvo::Exception& error) {
            EXPECT_EQ(std::string(error.what()), "Unknown resolution string: " + name);
        }
    }
}

}  // namespace
