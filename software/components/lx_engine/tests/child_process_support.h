#pragma once

// Runs a piece of a test in a child process, so that a crash, an abort or
// a hang fails that case instead of ending or stalling the whole suite.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace ChildProcess {

// The child exits 0 when body ran without a failure; a watchdog thread ends
// it with 124 once limit has passed.
template <class Body>
void expectCleanRun(Body body, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            std::thread([limit] {
                std::this_thread::sleep_for(limit);
                std::fprintf(stderr, "still running after %lld ms\n", static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::_Exit(124);
            }).detach();
            // The parent shows the child's standard error only.
            ::testing::internal::CaptureStdout();
            body();
            const std::string shown = ::testing::internal::GetCapturedStdout();
            std::fputs(shown.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace ChildProcess
