#include "lx_gui/widgets/user_number_spin_box.h"

#include "lx_gui/tests/command_round_trip.h"

#include "lx_gui/tests/operations_project_support.h"

#include "lx_engine/appengine/usage_user_numbers.h"

#include "tarnix_core/archive/database.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int spaceKind = 45;

class UserNumberBox : public OperationsTestSupport::ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        buildIndex();
    }
    void take(std::initializer_list<quint32> numbers)
    {
        committed([&] {
            for (const quint32 n : numbers)
                UsageTracker::claimUserNumber(spaceKind, n, false, Archive::INVALID_OBJECT, db);
        });
    }
    void bind(int value, int own)
    {
        box.kind = spaceKind;
        box.ownNumber = own;
        box.setValue(value);
    }
    QApplication &app = OperationsTestSupport::widgetApplication();
    UserNumberSpinBox box;
};

TEST_F(UserNumberBox, StepsJumpOverTakenNumbers)
{
    ASSERT_EQ(box.minimum(), 1);
    ASSERT_EQ(box.QSpinBox::maximum(), 65535);
    struct Case
    {
        const char *name;
        std::vector<quint32> taken;
        int value, own, steps, expected;
    };
    const std::vector<Case> cases = {
        {"down from the own number skips 1 to 3", {1, 2, 3, 7}, 7, 7, -1, 6},
        {"down again", {1, 2, 3, 7}, 6, 7, -1, 5},
        {"up to the next free below the own number", {5, 6, 8}, 4, 8, 1, 7},
        {"up to the own number when the rest is taken", {5, 6, 7, 8}, 4, 8, 1, 8},
        {"down to the own number across taken ones", {3, 4, 5, 6, 7, 8, 9}, 9, 3, -1, 3},
        {"only the sign counts", {2, 3}, 1, -1, 5, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        committed([&] {
            for (quint32 n = 1; n < 20; ++n)
                UsageTracker::releaseUserNumber(spaceKind, n, Archive::INVALID_OBJECT, db);
            for (const quint32 n : c.taken)
                UsageTracker::claimUserNumber(spaceKind, n, false, Archive::INVALID_OBJECT, db);
        });
        bind(c.value, c.own);
        QSignalSpy finished(&box, &QAbstractSpinBox::editingFinished);
        box.stepBy(c.steps);
        EXPECT_EQ(box.value(), c.expected);
        EXPECT_EQ(finished.count(), c.expected == c.value ? 0 : 1);
    }
}

TEST_F(UserNumberBox, NoFreeNumberAboveAndUnboundBoxesStayPut)
{
    // Every number from 10 up is taken, and the search wraps to 1.
    committed([&] {
        for (quint32 n = 10; n <= 65535; ++n)
            UsageTracker::claimUserNumber(spaceKind, n, false, Archive::INVALID_OBJECT, db);
    });
    bind(12, -1);
    QSignalSpy finished(&box, &QAbstractSpinBox::editingFinished);
    box.stepBy(1);
    EXPECT_EQ(box.value(), 12);
    EXPECT_EQ(finished.count(), 0);

    box.unbind();
    box.setValue(3);
    box.show();
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Up);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.value(), 3);
}

TEST_F(UserNumberBox, LeavingWithATakenNumberRestoresTheOwnOne)
{
    take({5, 9});
    QLineEdit other;
    for (const auto &[typed, expected] : std::vector<std::pair<const char *, int>>{{"5", 9}, {"6", 6}, {"9", 9}}) {
        bind(9, 9);
        box.show();
        other.show();
        QApplication::setActiveWindow(&box);
        box.setFocus();
        box.selectAll();
        QTest::keyClicks(&box, QString::fromLatin1(typed));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&box, &out);
        EXPECT_EQ(box.value(), expected) << typed;
    }
}

// A bound box still focused after its project closed: leaving it and its
// arrow keys keep the value and throw nothing out of the event handlers.
TEST(UserNumberBoxWithoutProject, LeavingAndSteppingKeepTheValue)
{
    QApplication &app = OperationsTestSupport::widgetApplication();
    (void)app;
    ASSERT_EQ(Archive::currentDatabaseId(), Archive::NoId);
    UserNumberSpinBox box;
    box.kind = spaceKind;
    box.ownNumber = 3;
    box.setValue(5);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    EXPECT_NO_THROW(QApplication::sendEvent(&box, &out));
    EXPECT_EQ(box.value(), 5);
    EXPECT_NO_THROW(box.stepBy(1));
    EXPECT_NO_THROW(box.stepBy(-1));
    EXPECT_EQ(box.value(), 5);
}

} // namespace
