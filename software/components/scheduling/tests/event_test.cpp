/*
 * Checks what freshly built scheduling records hold, and that cloning an event takes its
 * recurrence along but not its object id.
 */
#include "scheduling/event/event.h"

#include <gtest/gtest.h>

#include <memory>

TEST(SchedulingRecords, Defaults)
{
    const Scheduling::Extent extent;
    EXPECT_TRUE(extent.isDefault());
    EXPECT_EQ(extent.endType, Scheduling::EventEndType::None);
    EXPECT_EQ(extent.startAstro.kind, Scheduling::AstroType::None);

    const Scheduling::Recurrence recurrence;
    EXPECT_EQ(recurrence.type, Scheduling::RecurrenceType::Once);
    EXPECT_EQ(recurrence.parameter, 0);

    Scheduling::Event event;
    EXPECT_EQ(event.objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(event.targetId, 0xFFFFFFFFu);
    EXPECT_TRUE(event.excludedRanges.empty());
    EXPECT_TRUE(event.exceptions.empty());
    EXPECT_EQ(event.typeCode(), 354u);

    event.setObjectId(4);
    event.recurrence.type = Scheduling::RecurrenceType::Daily;
    // The raw pointer from clone() goes straight into an owner. Id 4 must not carry over, or two
    // events would claim the same stored object.
    std::unique_ptr<Scheduling::Event> copy(event.clone());
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(copy->recurrence.type, Scheduling::RecurrenceType::Daily);
}
