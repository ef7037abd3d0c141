// The software rasteriser's thread count is chosen wherever the choice is ours
// to make: never over the user's own setting.
#include "platform/d3d8/RasteriserThreads.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

const char* const VARIABLES[] = {"LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER", "LP_NUM_THREADS"};

// Sets or clears each variable, and puts back what the test process had.
class Environment {
public:
    Environment() {
        for (int i = 0; i < 3; ++i)
            if (const char* v = std::getenv(VARIABLES[i]))
                saved[i] = v;
    }
    ~Environment() {
        for (int i = 0; i < 3; ++i)
            set(VARIABLES[i], saved[i] ? saved[i]->c_str() : nullptr);
    }
    static void set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::optional<std::string> saved[3];
};

TEST(RasteriserThreads, ChosenWhereverTheUserHasNotSetACount) {
    struct Case {
        const char* name;
        const char* alwaysSoftware;
        const char* galliumDriver;
        const char* userThreads;
        const char* expected; // LP_NUM_THREADS afterwards
    } cases[] = {
        // The driver falls back to software where no hardware one serves the
        // display, without being asked; a hardware driver ignores the count.
        {"nothing asked for", nullptr, nullptr, nullptr, SOFTWARE_RASTERISER_THREADS},
        {"software asked for", "1", nullptr, nullptr, SOFTWARE_RASTERISER_THREADS},
        {"software through the gallium driver", nullptr, "llvmpipe", nullptr, SOFTWARE_RASTERISER_THREADS},
        {"software switched off", "0", nullptr, nullptr, SOFTWARE_RASTERISER_THREADS},
        {"a hardware driver", nullptr, "radeonsi", nullptr, SOFTWARE_RASTERISER_THREADS},
        {"the user's own count stays", "1", nullptr, "6", "6"},
        {"the user's own count stays without software asked for", nullptr, nullptr, "3", "3"},
        {"the user's empty setting stays", nullptr, nullptr, "", ""},
    };
    Environment restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment::set("LIBGL_ALWAYS_SOFTWARE", c.alwaysSoftware);
        Environment::set("GALLIUM_DRIVER", c.galliumDriver);
        Environment::set("LP_NUM_THREADS", c.userThreads);
        chooseRasteriserThreads();
        EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), c.expected);
    }
}

} // namespace
