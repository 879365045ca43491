#include "operations_test_support.h"

using namespace OperationsTestSupport;

TEST(CapacityWarningText, KindWordsAndCounts)
{
    const struct
    {
        Archive::ArrayId kind;
        qint64 remaining;
        quint64 requested;
        const char *text;
        const char *informative;
    } cases[] = {
        {2, 5, 10, "There is insufficient capacity to create the fixture(s).",
         "You can only create 5 more fixture(s) in this project."},
        {34, 0, 1, "There is insufficient capacity to create the fixture(s).",
         "You cannot create any more fixture(s) in this project."},
        {3, 7, 9, "There is insufficient capacity to create the fixture element(s).",
         "You can only create 7 more fixture element(s) in this project."},
        {4, 0, 2, "There is insufficient capacity to create the fixture instance(s).",
         "You cannot create any more fixture instance(s) in this project."},
    };
    for (const auto &c : cases) {
        const CapacityWarningText warning = capacityWarningText(c.kind, c.remaining, c.requested);
        EXPECT_EQ(warning.text, c.text) << c.kind;
        EXPECT_EQ(warning.informativeText, c.informative) << c.kind;
    }
}

TEST_F(OperationsDatabase, ConfirmCapacityWarnsOnlyWhenTheRequestDoesNotFit)
{
    // Groups: limit 64.
    const qint64 room = remainingCapacity(5);
    ASSERT_GT(room, 0);
    EXPECT_TRUE(confirmCapacity(5, quint64(room)));
    EXPECT_TRUE(capture.warnings.empty());
    EXPECT_FALSE(confirmCapacity(5, quint64(room) + 1));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].informativeText,
              QStringLiteral("You can only create %1 more fixture(s) in this project.").arg(room));
}
