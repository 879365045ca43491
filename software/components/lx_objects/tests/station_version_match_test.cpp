/*
 * Runs stationVersionMatches over a table of station kinds and reported versions, comparing each
 * answer with the expected one.
 */
#include "lx_objects/station_version_match.h"

#include <gtest/gtest.h>

namespace {

// The release part is not zero, so 3.4.5 with release 0 must fail for kind 112.
const SoftwareVersion APP(3, 4, 5, SoftwareVersion::BETA | 2);

TEST(StationVersionMatch, ExpectedVersionPerKind)
{
    // Kinds 101, 104 and 107 match 2.8.0, kinds 106, 108 and 110 match 2.10.0, and 111 to 113
    // match the application's own version. Kinds 0, 100, 114, 200 and 255 accept whatever is
    // reported.
    const struct {
        int kind;
        SoftwareVersion reported;
        bool matches;
    } cases[] = {
        {101, {2, 8, 0, 0}, true},   {104, {2, 8, 0, 0}, true},   {104, {2, 8, 1, 0}, false},
        {107, {2, 8, 0, 0}, true},   {105, {2, 10, 0, 0}, false}, {104, {2, 8, 0, 0x40}, false},
        {106, {2, 10, 0, 0}, true},  {106, {2, 8, 0, 0}, false},  {108, {2, 10, 0, 0}, true},
        {110, {2, 10, 0, 0}, true},  {109, {2, 10, 0, 1}, false}, {111, APP, true},
        {112, APP, true},            {113, APP, true},            {112, {3, 4, 5, 0}, false},
        {112, {3, 4, 6, APP.release}, false}, {111, {2, 8, 0, 0}, false},
        {100, {9, 9, 9, 9}, true},   {200, {0, 0, 0, 0}, true},   {0, {1, 2, 3, 4}, true},
        {114, {0, 0, 0, 0}, true},   {255, {1, 1, 1, 1}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stationVersionMatches(quint8(c.kind), c.reported, APP), c.matches)
            << c.kind << " " << c.reported.toStdString(true);
}

TEST(StationVersionMatch, UnknownApplicationVersionMatchesEverything)
{
    // A null expected version (major, minor and patch 0) sets no requirement.
    EXPECT_TRUE(stationVersionMatches(112, SoftwareVersion(1, 2, 3, 4), SoftwareVersion(0, 0, 0, 7)));
}

} // namespace
