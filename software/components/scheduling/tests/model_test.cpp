/*
 * Exercises the ordering and day arithmetic of EventInstance and the cache of instances kept by
 * AbstractModel. RecordingModel logs the date pair of each calculateInstances call and feeds
 * whatever is queued in toInsert to insertInstance. The cases drive the model through setDates,
 * setRange, recalculate and clear, then read back the log, the range and the cached instances. The
 * fixture shares one QCoreApplication among its cases.
 */
#include "scheduling/event/abstract_model.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Scheduling;

namespace {

class RecordingModel : public AbstractModel
{
public:
    std::vector<std::pair<QDate, QDate>> calls;
    std::vector<EventInstance> toInsert;

protected:
    void calculateInstances(const QDate &fromDate, const QDate &toDate) override
    {
        calls.emplace_back(fromDate, toDate);
        // The queue is read, not consumed: the same instances come back on the next calculation
        // until the test clears toInsert.
        for (const EventInstance &i : toInsert)
            insertInstance(i);
    }
};

class AbstractModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Qt allows one application object per process. If one exists already, s_app stays empty
        // and the teardown leaves that object alone.
        if (!QCoreApplication::instance()) {
            // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
            // both must outlast this function.
            static int argc = 1;
            static char name[] = "scheduling_tests";
            static char *argv[] = {name, nullptr};
            s_app = std::make_unique<QCoreApplication>(argc, argv);
        }
    }
    // Before the process's own exit handlers, which Qt's statics do not survive.
    static void TearDownTestSuite() { s_app.reset(); }
    static std::unique_ptr<QCoreApplication> s_app;
    const QDate d{2024, 6, 3};
};

std::unique_ptr<QCoreApplication> AbstractModelTest::s_app;

EventInstance at(const QDate &date, const QTime &time, qint64 seconds, Archive::ObjectId id)
{
    return EventInstance(QDateTime(date, time), seconds, id);
}

} // namespace

TEST(EventInstance, FieldsOrderAndDaysSpanned)
{
    const EventInstance late(QDateTime(QDate(2024, 6, 3), QTime(22, 0), Qt::LocalTime), 7200, 4);
    EXPECT_TRUE(late.valid);
    EXPECT_EQ(late.start.timeSpec(), Qt::UTC);
    EXPECT_EQ(late.start.time(), QTime(22, 0));
    EXPECT_EQ(late.date, QDate(2024, 6, 3));
    // 22:00 plus 7200 s ends exactly at midnight and still spans 0 days; 10800 s ends at 01:00 and
    // spans 1.
    EXPECT_EQ(late.getDaysSpanned(), 0);
    EXPECT_EQ(EventInstance(late.start, 10800, 4).getDaysSpanned(), 1);
    EXPECT_EQ(EventInstance(late.start, 3600, 4).getDaysSpanned(), 0);
    EXPECT_EQ(EventInstance(late.start, 7200 + 86400, 4).getDaysSpanned(), 1);
    EXPECT_EQ(EventInstance(late.start, 60, 4, QDate(2024, 6, 2)).date, QDate(2024, 6, 2));
    EXPECT_FALSE(EventInstance().valid);

    const QDateTime t(QDate(2024, 6, 3), QTime(8, 0), Qt::UTC);
    EXPECT_TRUE(EventInstance(t, 60, 9) < EventInstance(t.addSecs(1), 10, 1));
    EXPECT_TRUE(EventInstance(t, 60, 9) < EventInstance(t, 61, 1));
    // As a signed 32-bit number this id would be negative and sort before 1. Ids decide only when
    // start and duration are equal.
    EXPECT_TRUE(EventInstance(t, 60, 1) < EventInstance(t, 60, 0x80000000u)) << "ids compare unsigned";
    // The explicit date differs, yet the instances are equal: the date takes no part in the
    // comparison.
    EXPECT_TRUE(EventInstance(t, 60, 1, QDate(2000, 1, 1)) == EventInstance(t, 60, 1));
}

TEST_F(AbstractModelTest, WindowsCallTheSubclassWithTheirDates)
{
    RecordingModel model;
    model.setDates(d, d);
    ASSERT_EQ(model.calls.size(), 1u);
    // setDates includes its last day, while the window ends at the following midnight, so one day,
    // 3 June, arrives as 3 and 4 June.
    EXPECT_EQ(model.calls[0], std::make_pair(d, d.addDays(1)));
    EXPECT_EQ(model.getRangeStart(), QDateTime(d, QTime(0, 0), Qt::UTC));
    EXPECT_EQ(model.getRangeEnd(), QDateTime(d.addDays(1), QTime(0, 0), Qt::UTC));

    const QDateTime t(d, QTime(13, 0));
    model.setRange(t, t);
    ASSERT_EQ(model.calls.size(), 2u);
    EXPECT_EQ(model.calls[1], std::make_pair(d, d));

    model.toInsert = {at(d, QTime(9, 0), 60, 1)};
    model.recalculate();
    EXPECT_EQ(model.instanceCount(), 1);
    model.toInsert.clear();
    // The third logged call is the recalculate above. The reversed window adds none, but must
    // still drop the instance cached by that call.
    model.setRange(t, t.addSecs(-1));
    EXPECT_EQ(model.calls.size(), 3u) << "a reversed window calculates nothing";
    EXPECT_EQ(model.instanceCount(), 0) << "and leaves the cache empty";

    model.toInsert = {at(d, QTime(9, 0), 60, 1)};
    model.setDates(d, d);
    EXPECT_EQ(model.instanceCount(), 1);
    model.clear();
    EXPECT_EQ(model.instanceCount(), 0);
    EXPECT_TRUE(model.getRangeStart().isNull());
    EXPECT_TRUE(model.getRangeEnd().isNull());
    // Without a valid window there is nothing to calculate, so neither recalculate after clear nor
    // an invalid first date may reach the subclass.
    const size_t before = model.calls.size();
    model.recalculate();
    EXPECT_EQ(model.calls.size(), before);
    model.setDates(QDate(), d);
    EXPECT_EQ(model.calls.size(), before);
}

TEST_F(AbstractModelTest, CacheKeepsInstancesUniqueAndFindsThemByEvent)
{
    RecordingModel model;
    const EventInstance a = at(d, QTime(9, 0), 600, 7);
    const EventInstance b = at(d, QTime(8, 0), 600, 7);
    const EventInstance c = at(d, QTime(8, 0), 600, 3);
    EXPECT_TRUE(model.insertInstance(a));
    EXPECT_FALSE(model.insertInstance(a));
    EXPECT_TRUE(model.insertInstance(b));
    EXPECT_TRUE(model.insertInstance(c));
    std::vector<EventInstance> order(model.getInstances().begin(), model.getInstances().end());
    // Start decides first, so a comes last; b and c tie on start and duration, and id 3 goes
    // before 7.
    EXPECT_EQ(order, (std::vector<EventInstance>{c, b, a}));

    // A changed duration moves the instance; one equal to another cached instance drops it.
    EXPECT_TRUE(model.setInstanceDuration(b, 1200));
    // Instances are looked up by value. The cached b now lasts 1200 s, so the next change needs a
    // copy with that duration.
    EventInstance b2 = b;
    b2.duration = 1200;
    EXPECT_TRUE(model.insertInstance(at(d, QTime(8, 0), 1800, 7)));
    // The cache holds four instances here. Stretching b2 to 1800 s makes it equal to the one just
    // inserted, so it is dropped and three remain.
    EXPECT_FALSE(model.setInstanceDuration(b2, 1800));
    EXPECT_EQ(model.instanceCount(), 3);
    EXPECT_FALSE(model.setInstanceDuration(b2, 60)) << "no longer cached";

    EXPECT_TRUE(model.containsEvent(7));
    // Both remaining instances of event 7 go at once, the 9:00 one and the 1800 s one; only c is
    // left.
    EXPECT_TRUE(model.removeEventInstances(7));
    EXPECT_FALSE(model.containsEvent(7));
    EXPECT_FALSE(model.removeEventInstances(7));
    EXPECT_EQ(model.instanceCount(), 1);
    EXPECT_TRUE(model.containsEvent(3));
}

TEST_F(AbstractModelTest, SignalsReachConnectedReceivers)
{
    RecordingModel model;
    QSignalSpy changed(&model, &AbstractModel::scheduleChanged);
    QSignalSpy objects(&model, &AbstractModel::scheduleObjectsChanged);
    emit model.scheduleChanged();
    emit model.scheduleChanged();
    emit model.scheduleObjectsChanged();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(objects.count(), 1);
}
