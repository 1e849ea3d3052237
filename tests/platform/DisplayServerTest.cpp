/*
 * Checks that PreferXWayland sets QT_QPA_PLATFORM to "xcb;wayland" only when WAYLAND_DISPLAY is
 * non-empty and QT_QPA_PLATFORM was not already set, and that it leaves the variable alone in
 * every other case. Each case's name field becomes its test name.
 */
#include "DisplayServer.h"

#include "ScopedEnv.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

struct PlatformCase {
    const char* name;
    std::optional<QByteArray> wayland;
    std::optional<QByteArray> chosen;
    std::optional<QByteArray> asked;
};

const PlatformCase platformCases[] = {
    {"WaylandSessionRunsThroughXWayland", "wayland-0", std::nullopt, "xcb;wayland"},
    {"TheUsersChoiceStands", "wayland-0", "wayland", "wayland"},
    {"AnX11SessionIsLeftAlone", std::nullopt, std::nullopt, std::nullopt},
    {"AnEmptyWaylandDisplayIsNoWaylandSession", "", std::nullopt, std::nullopt},
};

class PreferXWayland : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PreferXWayland, AsksForXcbOnlyUnderWaylandWithoutAChoice) {
    const PlatformCase& c = GetParam();
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    ScopedEnv platform("QT_QPA_PLATFORM", c.chosen);
    displayserver::PreferXWayland();
    // Whether the variable is set must match whether a value is expected; when one is expected it
    // must also match exactly.
    EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), c.asked.has_value());
    if (c.asked) {
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), *c.asked);
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, PreferXWayland, ::testing::ValuesIn(platformCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
