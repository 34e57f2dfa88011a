// Where the settings file is, from the environment's two variables and the
// user database, in process: the XDG base directory rules, and no path at
// all rather than one built from an empty or relative home.

#include "app/settings_location.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tarn;

namespace {

struct LocationCase {
    std::string name;
    std::optional<std::string> xdg_config_home;
    std::optional<std::string> home;
    std::string user_database; // the home folder it gives; empty: none
    std::string file;          // expected; empty: no path can be built
    std::string home_folder{}; // the home folder the walk starts from; empty: from XDG_CONFIG_HOME
    std::string error{};       // part of the reason there is no path
    bool asks_user_database = false;
};

void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class Location : public ::testing::TestWithParam<LocationCase> {};

TEST_P(Location, FollowsTheBaseDirectoryRules)
{
    const LocationCase& c = GetParam();
    bool asked = false;
    const SettingsLocation loc =
        locate_settings({.xdg_config_home = c.xdg_config_home, .home = c.home, .home_in_user_database = [&] {
                             asked = true;
                             return c.user_database;
                         }});
    EXPECT_EQ(loc.file, c.file);
    EXPECT_EQ(loc.home, c.home_folder);
    EXPECT_EQ(asked, c.asks_user_database);
    if (c.error.empty()) {
        EXPECT_FALSE(loc.error) << loc.error->detail;
        EXPECT_EQ(loc.folder + "/tarn.ini", loc.file);
        EXPECT_EQ(loc.base + (loc.base == "/" ? "" : "/") + "tarn", loc.folder);
        return;
    }
    ASSERT_TRUE(loc.error);
    EXPECT_NE(loc.error->detail.find(c.error), std::string::npos) << loc.error->detail;
    EXPECT_NE(loc.error->brief.find(c.error), std::string::npos) << loc.error->brief;
    EXPECT_EQ(loc.error->fix, "set HOME to your home folder");
    if (c.home && !c.home->empty()) {
        EXPECT_EQ(loc.error->brief.find(*c.home), std::string::npos) << "the brief names HOME's value";
    }
}

const LocationCase kLocations[] = {
    {"ConfigHome", "/x/cfg", "/home/op", "", "/x/cfg/tarn/tarn.ini"},
    {"ConfigHomeWithTrailingSlashes", "/x/cfg//", "/home/op", "", "/x/cfg/tarn/tarn.ini"},
    {"ConfigHomeIsTheRoot", "/", "/home/op", "", "/tarn/tarn.ini"},
    {"ConfigHomeWithoutHome", "/x/cfg", std::nullopt, "", "/x/cfg/tarn/tarn.ini"},
    {"Home", std::nullopt, "/home/op", "", "/home/op/.config/tarn/tarn.ini", "/home/op"},
    {"HomeWithATrailingSlash", std::nullopt, "/home/op/", "", "/home/op/.config/tarn/tarn.ini", "/home/op"},
    {"HomeIsTheRoot", std::nullopt, "/", "", "/.config/tarn/tarn.ini", "/"},
    // Invalid by the rules: ignored, whatever the current folder holds.
    {"RelativeConfigHomeIsIgnored", "cfg", "/home/op", "", "/home/op/.config/tarn/tarn.ini", "/home/op"},
    {"DotConfigHomeIsIgnored", "./cfg", "/home/op", "", "/home/op/.config/tarn/tarn.ini", "/home/op"},
    {"EmptyConfigHomeIsIgnored", "", "/home/op", "", "/home/op/.config/tarn/tarn.ini", "/home/op"},
    // No usable HOME: the user database says, or there is no path.
    {.name = "HomeUnset",
     .xdg_config_home = std::nullopt,
     .home = std::nullopt,
     .user_database = "/home/db",
     .file = "/home/db/.config/tarn/tarn.ini",
     .home_folder = "/home/db",
     .asks_user_database = true},
    {.name = "HomeEmpty",
     .xdg_config_home = std::nullopt,
     .home = "",
     .user_database = "/home/db",
     .file = "/home/db/.config/tarn/tarn.ini",
     .home_folder = "/home/db",
     .asks_user_database = true},
    {.name = "HomeRelative",
     .xdg_config_home = std::nullopt,
     .home = "home/op",
     .user_database = "/home/db",
     .file = "",
     .error = "is not an absolute path"},
    {.name = "NoHomeAnywhere",
     .xdg_config_home = std::nullopt,
     .home = std::nullopt,
     .user_database = "",
     .file = "",
     .error = "HOME is not set and the user database gives this account no home folder",
     .asks_user_database = true},
    {.name = "UserDatabaseHomeRelative",
     .xdg_config_home = "relative",
     .home = "",
     .user_database = "db",
     .file = "",
     .error = "HOME is not set and the user database gives this account no home folder",
     .asks_user_database = true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Location, ::testing::ValuesIn(kLocations),
                         [](const auto& info) { return info.param.name; });

} // namespace
