/*
 * Lists the built core library's dynamic symbols and checks that they stay within the interface,
 * omit the test overrides and include the names its callers need.
 */
#include "exported_symbols.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ControllerLibrary, ExportsItsInterfaceOnlyAndNoTestSeams)
{
    const std::vector<std::string> names = peers::exportedSymbols(CIRROW_CORE_SHARED_LIBRARY);
    // Stops here on an empty list, since the two checks that follow would pass on it.
    ASSERT_FALSE(names.empty()) << "nm could not read " << CIRROW_CORE_SHARED_LIBRARY;
    for (const std::string &name : names) EXPECT_TRUE(peers::isInterfaceName(name)) << name;
    for (const std::string &seam : peers::seamNames())
        EXPECT_EQ(std::count(names.begin(), names.end(), seam), 0) << seam;
    // What the agent and the engine call is there.
    for (const char *wanted : {"cirrow_mqtt_connect", "cirrow_s3_client_yield", "cirrow_shadow_update",
                               "CIRROW_SHADOW_CLIENT_TOKEN_STRING", "S3_SERVICE_NAME"})
        EXPECT_EQ(std::count(names.begin(), names.end(), wanted), 1) << wanted;
}
