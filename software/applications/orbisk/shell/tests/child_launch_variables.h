#pragma once

// Set in a test's environment before it starts a child run of this
// executable: the child launches as a developer does, and reads its release
// feed from the address given.

namespace ShellTest {

inline const char *const DeveloperLaunchVariable = "TIRNEL_TEST_DEVELOPER_LAUNCH";
inline const char *const ReleaseFeedServerVariable = "TIRNEL_TEST_RELEASE_FEED";

} // namespace ShellTest
