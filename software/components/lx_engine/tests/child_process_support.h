#pragma once

// Runs a piece of a test in a child process, so that a crash, an abort or
// a hang fails that case instead of ending or stalling the whole suite.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace ChildProcess {

// The child exits 0 when body ran without a failure; a watchdog thread ends
// it with 124 once limit has passed.
template <class Body>
void expectCleanRun(Body body, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The child ends with _Exit, so its test's temporary folders would stay:
    // it makes them inside one of ours, which goes when the child has ended.
    const char *inherited = std::getenv("TMPDIR");
    const std::string kept = inherited ? inherited : "";
    std::string scratch = (inherited && *inherited ? kept : std::string("/tmp")) + "/child-XXXXXX";
    const bool ownScratch = ::mkdtemp(scratch.data()) != nullptr;
    if (ownScratch)
        ::setenv("TMPDIR", scratch.c_str(), 1);
    EXPECT_EXIT(
        {
            std::thread([limit] {
                std::this_thread::sleep_for(limit);
                std::fprintf(stderr, "still running after %lld ms\n", static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::_Exit(124);
            }).detach();
            // A child reports no results of its own: they are collected
            // here and shown on standard error, which the parent prints.
            ::testing::TestPartResultArray results;
            {
                ::testing::ScopedFakeTestPartResultReporter reporter(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
                body();
            }
            bool failed = false;
            for (int i = 0; i < results.size(); ++i) {
                const ::testing::TestPartResult &result = results.GetTestPartResult(i);
                if (!result.failed())
                    continue;
                failed = true;
                std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                             result.line_number(), result.message());
            }
            std::fflush(stderr);
            std::_Exit(failed ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    if (ownScratch) {
        if (inherited)
            ::setenv("TMPDIR", kept.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
}

} // namespace ChildProcess
