#include "exported_symbols.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ControllerLibrary, AgentExportsItsInterfaceOnly)
{
    const std::vector<std::string> names = peers::exportedSymbols(CIRROW_AGENT_SHARED_LIBRARY);
    ASSERT_FALSE(names.empty()) << "nm could not read " << CIRROW_AGENT_SHARED_LIBRARY;
    for (const std::string &name : names) EXPECT_TRUE(peers::isInterfaceName(name)) << name;
    for (const std::string &seam : peers::seamNames())
        EXPECT_EQ(std::count(names.begin(), names.end(), seam), 0) << seam;
    // The engine's entry points are there, C++ signatures included.
    for (const char *wanted : {"cirrow_init(", "cirrow_yield(", "cirrow_set_callbacks(", "cirrow_alert_notify("})
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [&](const std::string &n) { return n.rfind(wanted, 0) == 0; }),
                  1)
            << wanted;
}
