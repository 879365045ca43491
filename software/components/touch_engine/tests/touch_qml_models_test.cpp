/*
 * Exercises the list models behind the touch items: paging, date ranges, the month grid with its
 * selection, and visibility by object id. Each test builds a small source or range, changes it,
 * and reads rows back through index() and data() as a view would. Spies count the signals that
 * views and QML rely on, while a QAbstractItemModelTester attached to the model checks its
 * structure at every change. Month grids are compared with Python's calendar module, and tests
 * whose texts or week order depend on the language set a default locale first.
 */
#include "touch_engine/qml/calendar_item.h"
#include "touch_engine/qml/date_list_model.h"
#include "touch_engine/qml/object_visibility_model.h"
#include "touch_engine/qml/paginating_model.h"

#include "test_support.h"
#include "theme_maker.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>

#include <gtest/gtest.h>

namespace {

// Rows 0..n-1 whose display text is their number and whose role 300 is
// their object id.
std::unique_ptr<QStandardItemModel> numbered(int rows, int idBase = 0)
{
    // The id is idBase + row, so text and id can be made to differ: with idBase 2, row 3 shows "3"
    // but has id 5. A model that reads the wrong role then gives a visibly wrong row.
    auto model = std::make_unique<QStandardItemModel>(rows, 1);
    for (int row = 0; row < rows; ++row) {
        model->setData(model->index(row, 0), QString::number(row));
        model->setData(model->index(row, 0), idBase + row, 300);
    }
    return model;
}

QStringList shown(const QAbstractItemModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row, 0).data().toString();
    return rows;
}

} // namespace

TEST(PaginatingModel, PagesOfTheSourceAndTheIndexClamped)
{
    // Declared before the paging model, so it outlives it when the test ends.
    auto source = numbered(10);
    PaginatingModel pages;
    // In Fatal mode a broken model contract ends the program at the change that caused it, so many
    // steps below are checked without an expectation of their own.
    QAbstractItemModelTester tester(&pages, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(pages.count(), 0) << "no source";
    EXPECT_FALSE(pages.index(0, 0).isValid());
    pages.setSourceModel(source.get());
    EXPECT_EQ(pages.count(), 1) << "a page of one at first";
    pages.setPageSize(4);

    // The page asked for, the page expected after clamping, and its rows. Ten rows at four a page
    // make pages 0 to 2, the last with two rows, so 5 becomes 2 and -1 becomes 0.
    struct Case
    {
        int request;
        int index;
        QStringList rows;
    };
    const Case cases[] = {
        {1, 1, {"4", "5", "6", "7"}}, {2, 2, {"8", "9"}}, {5, 2, {"8", "9"}}, {-1, 0, {"0", "1", "2", "3"}},
    };
    for (const Case &c : cases) {
        pages.setPageIndex(c.request);
        EXPECT_EQ(pages.pageIndex(), c.index) << c.request;
        EXPECT_EQ(shown(pages), c.rows) << c.request;
        // count is the number of rows on the page shown, not the number of pages.
        EXPECT_EQ(pages.property("count").toInt(), c.rows.size());
    }
    // A page must hold at least one row, so sizes below 1 are raised to 1.
    for (int size : {0, -3}) {
        pages.setPageSize(size);
        EXPECT_EQ(pages.pageSize(), 1) << size;
    }
    // The loop left the size at 1. The size goes in before the index, because the index is clamped
    // to the pages that size allows.
    pages.setPageSize(4);
    pages.setPageIndex(1);
    // Page 1 starts at source row 4, so its row 2 is source row 6, and source row 5 is its row 1.
    EXPECT_EQ(pages.mapToSource(pages.index(2, 0)).row(), 6);
    EXPECT_EQ(pages.mapFromSource(source->index(5, 0)).row(), 1);
    EXPECT_FALSE(pages.mapFromSource(source->index(8, 0)).isValid()) << "on the next page";
    EXPECT_FALSE(pages.index(4, 0).isValid()) << "past the page";
}

TEST(PaginatingModel, SourceChangesReachThePage)
{
    auto source = numbered(10);
    PaginatingModel pages;
    QAbstractItemModelTester tester(&pages, QAbstractItemModelTester::FailureReportingMode::Fatal);
    pages.setSourceModel(source.get());
    pages.setPageSize(4);
    pages.setPageIndex(1);

    QSignalSpy changed(&pages, &QAbstractItemModel::dataChanged);
    // Rows 2 to 9 changed but the page holds only 4 to 7, so the range passed on is cut to page
    // rows 0 to 3.
    emit source->dataChanged(source->index(2, 0), source->index(9, 0), {Qt::DisplayRole});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 3);
    emit source->dataChanged(source->index(0, 0), source->index(3, 0));
    emit source->dataChanged(source->index(8, 0), source->index(9, 0));
    EXPECT_EQ(changed.count(), 1) << "other pages' rows";

    // The last page's rows go: the page goes with them.
    pages.setPageIndex(2);
    // Made after the move to page 2, so the spies count only what the removal causes.
    QSignalSpy index(&pages, &PaginatingModel::pageIndexChanged);
    QSignalSpy model(&pages, &PaginatingModel::modelChanged);
    // Seven rows remain, which at four a page leaves pages 0 and 1. Page 2 no longer exists and
    // the index falls back to 1, which shows rows 4 to 6.
    source->removeRows(7, 3);
    EXPECT_EQ(pages.pageIndex(), 1);
    EXPECT_EQ(index.count(), 1);
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(shown(pages), (QStringList{"4", "5", "6"}));

    // A larger page leaves the index on a page that exists.
    pages.setPageSize(5);
    EXPECT_EQ(pages.pageIndex(), 1);
    // Seven rows fit on one page of eight, so page 1 disappears. At a size of five it still
    // existed with two rows, and nothing was announced.
    pages.setPageSize(8);
    EXPECT_EQ(pages.pageIndex(), 0);
    EXPECT_EQ(index.count(), 2);
    EXPECT_EQ(pages.count(), 7);

    source->removeRows(0, 7);
    EXPECT_EQ(pages.count(), 0);
    // An empty source leaves the index at 0, not at -1.
    EXPECT_EQ(pages.pageIndex(), 0);

    auto other = numbered(20);
    pages.setPageSize(4);
    pages.setSourceModel(other.get());
    pages.setPageIndex(3);
    pages.setSourceModel(source.get());
    EXPECT_EQ(pages.pageIndex(), 0) << "a new source starts at its first page";
    // This model is no longer the source, and the current one has no rows, so a change passed on
    // from here would name rows the page doesn't have.
    emit other->dataChanged(other->index(0, 0), other->index(1, 0));
    pages.setSourceModel(other.get());
    pages.setPageIndex(2);
    // Destroys the source while it is in use. The page must drop it by itself, with no call to
    // setSourceModel.
    other.reset();
    EXPECT_EQ(pages.pageIndex(), 0) << "a source that went";
    EXPECT_EQ(pages.count(), 0);

    // On the first page too, the views hear that the rows went.
    auto last = numbered(3);
    pages.setSourceModel(last.get());
    // On page 0 the index does not change when the source goes, so pageIndexChanged can't tell
    // anyone. The reset and modelChanged have to do it, once each.
    QSignalSpy resets(&pages, &QAbstractItemModel::modelReset);
    QSignalSpy counted(&pages, &PaginatingModel::modelChanged);
    last.reset();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(counted.count(), 1);
    EXPECT_EQ(pages.count(), 0);
}

TEST(DateListModel, ConsecutiveDaysBeforeTheEnd)
{
    TouchTest::gui();
    // The display text follows the default locale, so it is fixed before dates such as "1 March
    // 2024" are compared.
    TouchTest::DefaultLocale english(QStringLiteral("en_GB"));
    Touch::V1::QmlDateListModel days;
    QAbstractItemModelTester tester(&days, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(days.rowCount(), 0);
    EXPECT_EQ(days.roleNames().value(256), QByteArray("date"));
    EXPECT_EQ(days.roleNames().value(Qt::DisplayRole), QByteArray("display"));

    // The end day is not included: 1 to 8 March gives seven rows, and 28 February to 1 March 2024
    // gives two because of the leap day. An equal, reversed or invalid range gives none.
    struct Case
    {
        QDate start;
        QDate end;
        int rows;
    };
    const Case cases[] = {
        {QDate(2024, 3, 1), QDate(2024, 3, 8), 7},
        {QDate(2024, 3, 1), QDate(2024, 3, 1), 0},
        {QDate(2024, 3, 8), QDate(2024, 3, 1), 0},
        {QDate(2024, 2, 28), QDate(2024, 3, 1), 2},
        {QDate(), QDate(2024, 3, 1), 0},
    };
    for (const Case &c : cases) {
        // The range is set on the inner model and the rows are counted on the outer one, which
        // must follow it.
        days.dates()->setDateRange(c.start, c.end);
        EXPECT_EQ(days.rowCount(), c.rows) << c.start.toString().toStdString() << " " << c.end.toString().toStdString();
    }
    days.dates()->setDateRange(QDate(2024, 3, 1), QDate(2024, 3, 8));
    EXPECT_EQ(days.index(0, 0).data().toString(), QStringLiteral("1 March 2024"));
    EXPECT_EQ(days.index(6, 0).data().toString(), QStringLiteral("7 March 2024"));
    // The same role gives a QDate on the inner model and a QDateTime at midnight UTC on the outer
    // one.
    EXPECT_EQ(days.dates()->index(6, 0).data(256).toDate(), QDate(2024, 3, 7));
    EXPECT_EQ(days.index(6, 0).data(256).toDateTime(), QDateTime(QDate(2024, 3, 7), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(days.index(0, 0).data(257).isValid());

    // From QML, the UTC day of each moment: 00:30 two hours east of UTC is
    // still the day before there.
    const QDateTime earlyEast(QDate(2024, 3, 2), QTime(0, 30), Qt::OffsetFromUTC, 7200);
    const QDateTime end(QDate(2024, 3, 5), QTime(12, 0), Qt::OffsetFromUTC, 7200);
    // Called by name, as QML does, so the method has to be invokable. The start is 22:30 UTC on 1
    // March and the end 10:00 UTC on 5 March, which gives the four days 1 to 4 March.
    QMetaObject::invokeMethod(&days, "setDateRange", Q_ARG(QDateTime, earlyEast), Q_ARG(QDateTime, end));
    EXPECT_EQ(days.dates()->startDate(), QDate(2024, 3, 1));
    EXPECT_EQ(days.rowCount(), 4);
}

namespace {

// Python's own month grid, one ISO date a cell.
QStringList pythonMonth(int year, int month, bool sundayFirst)
{
    // The third argument is the first weekday in Python's numbering, where Monday is 0 and Sunday
    // 6. Whole weeks are printed, including days of the neighbouring months.
    const QString script = QStringLiteral(
        "import calendar, sys\n"
        "y, m, f = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])\n"
        "for week in calendar.Calendar(f).monthdatescalendar(y, m):\n"
        "    print(' '.join(d.isoformat() for d in week))\n");
    QProcess python;
    python.start(TouchTest::python(), {"-c", script, QString::number(year), QString::number(month),
                                       QString::number(sundayFirst ? 6 : 0)});
    // A timeout or a failing script gives an empty list, which the caller asserts against before
    // it uses the last entry.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    // Splits on spaces and line ends alike. Skipping empty parts drops the piece after the final
    // newline.
    return QString::fromUtf8(python.readAllStandardOutput()).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

} // namespace

// The cells run as Python's calendar does from the locale's first weekday,
// six weeks each, the weeks after the month's continuing it.
TEST(CalendarDaysModel, TheGridIsTheLocalesWeeks)
{
    TouchTest::gui();
    ASSERT_FALSE(TouchTest::python().isEmpty());
    for (const char *name : {"en_US", "en_GB"}) {
        // Set before the calendar is constructed, so the calendar starts out with this locale's
        // week.
        TouchTest::DefaultLocale locale(QString::fromLatin1(name));
        const bool sundayFirst = QLocale().firstDayOfWeek() == Qt::Sunday;
        // Guards the test itself: the two locales must start the week on different days, or one of
        // the two orders would go untested.
        EXPECT_EQ(sundayFirst, std::string(name) == "en_US");
        Touch::V1::QmlCalendarItem calendar;
        auto *days = qobject_cast<QAbstractItemModel *>(calendar.daysModel());
        ASSERT_NE(days, nullptr);
        QAbstractItemModelTester tester(days, QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(calendar.dayNames().front(), sundayFirst ? "S" : "M") << name;
        EXPECT_EQ(calendar.dayNames().size(), 7);
        EXPECT_EQ(calendar.property("maxRows").toInt(), 6);
        EXPECT_EQ(calendar.property("columns").toInt(), 7);

        // Today, selected, in its cell.
        const QDate today = QDate::currentDate();
        // Role 258 marks today. When no cell has it, an invalid index comes back and the assertion
        // below stops the test.
        const QModelIndex todayCell = [&] {
            for (int row = 0; row < days->rowCount(); ++row)
                if (days->index(row, 0).data(258).toBool())
                    return days->index(row, 0);
            return QModelIndex();
        }();
        ASSERT_TRUE(todayCell.isValid()) << name;
        // A new calendar has today selected, without any call to select it.
        EXPECT_TRUE(todayCell.data(257).toBool());
        EXPECT_EQ(todayCell.data(256).toDateTime(), QDateTime(today, QTime(0, 0), Qt::UTC));
        EXPECT_EQ(todayCell.data().toString(), QString::number(today.day()));
        EXPECT_EQ(calendar.title(), QLocale(QLocale::English).monthName(today.month()) + " " + QString::number(today.year()));

        // Months up to and past a year's end.
        for (int step = 0; step < 14; ++step) {
            const Scheduling::CalendarLayout &layout = calendar.item()->layout();
            // The layout counts months from 0, Python and QDate from 1. Month and year are copied
            // because the layout moves on when the next month is shown.
            const int month = int(layout.month()) + 1;
            const int year = layout.year();
            QStringList python = pythonMonth(year, month, sundayFirst);
            ASSERT_FALSE(python.isEmpty());
            // Python stops with the month's last week; the grid always shows six.
            QDate next = QDate::fromString(python.back(), Qt::ISODate);
            // A month can take fewer than six weeks. February 2021 starting on a Monday fills
            // exactly 28 cells, so 14 more days are added.
            while (python.size() < 42) {
                next = next.addDays(1);
                python << next.toString(Qt::ISODate);
            }
            QStringList ours;
            for (int row = 0; row < days->rowCount(); ++row)
                ours << days->index(row, 0).data(256).toDateTime().date().toString(Qt::ISODate);
            EXPECT_EQ(ours, python) << name << " " << year << "-" << month;
            EXPECT_EQ(calendar.rows(), 6);
            QSignalSpy title(&calendar, &Touch::V1::QmlCalendarItem::titleTextChanged);
            calendar.showNextMonth();
            EXPECT_EQ(title.count(), 1);
            if (month == 12) {
                EXPECT_EQ(int(calendar.item()->layout().month()), 0);
                EXPECT_EQ(calendar.item()->layout().year(), year + 1);
                EXPECT_EQ(calendar.title(), "January " + QString::number(year + 1));
            }
        }
    }
}

// The selection is marked in its cell, follows the month shown, and QML
// hears of every change.
TEST(CalendarDaysModel, TheSelectionIsMarkedAndAnnounced)
{
    TouchTest::gui();
    TouchTest::DefaultLocale locale(QStringLiteral("en_GB"));
    Touch::V1::QmlCalendarItem calendar;
    auto *days = qobject_cast<QAbstractItemModel *>(calendar.daysModel());
    Touch::CalendarDaysModel *cells = calendar.item()->daysModel();
    // Kept as a reference, so the month checks further down see the month shown at that point and
    // not the one at the start.
    const Scheduling::CalendarLayout &layout = calendar.item()->layout();
    QSignalSpy selected(&calendar, &Touch::V1::QmlCalendarItem::selectedDateChanged);
    QSignalSpy marked(days, &QAbstractItemModel::dataChanged);

    const QDate first(layout.year(), int(layout.month()) + 1, 1);
    // 01:00 at five hours east is 20:00 UTC on the day before, so the day selected is the one
    // before the first.
    calendar.setProperty("selectedDate", QDateTime(first, QTime(1, 0), Qt::OffsetFromUTC, 3600 * 5));
    EXPECT_EQ(calendar.item()->selectedDate(), first.addDays(-1)) << "the UTC day";
    calendar.setSelectedDate(QDateTime(first, QTime(0, 0), Qt::UTC));
    EXPECT_EQ(selected.count(), 2);
    EXPECT_EQ(calendar.property("selectedDate").toDateTime(), QDateTime(first, QTime(0, 0), Qt::UTC));
    const int cell = cells->selectedIndex();
    EXPECT_EQ(days->index(cell, 0).data(256).toDateTime().date(), first);
    EXPECT_TRUE(days->index(cell, 0).data(257).toBool());
    ASSERT_FALSE(marked.isEmpty());
    // Only the selection role is named in the change, so views needn't fetch the date or the today
    // flag again.
    EXPECT_EQ(marked.back()[2].value<QVector<int>>(), QVector<int>{257});
    calendar.setSelectedDate(QDateTime(first, QTime(0, 0), Qt::UTC));
    EXPECT_EQ(selected.count(), 2) << "the same day again";

    // A day of the month before, in the first week: its own cell.
    const QDate before = days->index(0, 0).data(256).toDateTime().date();
    // When the month starts on the first day of the week, cell 0 is the first itself and there is
    // no earlier day to try.
    if (before != first) {
        calendar.setSelectedDate(QDateTime(before, QTime(0, 0), Qt::UTC));
        EXPECT_EQ(cells->selectedIndex(), 0);
    }
    // Far away: no cell until its month is shown.
    calendar.setSelectedDate(QDateTime(first.addDays(-20), QTime(0, 0), Qt::UTC));
    // At most six days of the month before are shown, so twenty days back is off the grid. A day
    // beyond the last week gives the same -8 below, so callers should test for a negative index.
    EXPECT_EQ(cells->selectedIndex(), -8) << "before the first week";
    const QDate far = first.addMonths(3);
    calendar.setSelectedDate(QDateTime(far, QTime(0, 0), Qt::UTC));
    EXPECT_EQ(cells->selectedIndex(), -8);
    for (int row = 0; row < days->rowCount(); ++row)
        EXPECT_FALSE(days->index(row, 0).data(257).toBool()) << row;
    // The selection is not set again here. Its cell must appear just because its month comes into
    // view.
    for (int i = 0; i < 3; ++i)
        calendar.showNextMonth();
    EXPECT_EQ(int(layout.month()) + 1, far.month());
    ASSERT_GE(cells->selectedIndex(), 0);
    EXPECT_EQ(days->index(cells->selectedIndex(), 0).data(256).toDateTime().date(), far);
    calendar.showPreviousMonth();
    EXPECT_EQ(int(layout.month()) + 1, first.addMonths(2).month());
    EXPECT_FALSE(days->index(-1, 0).data(256).isValid());
    EXPECT_EQ(days->roleNames().value(256), QByteArray("dayDate"));
    EXPECT_EQ(days->roleNames().value(257), QByteArray("isSelected"));
    EXPECT_EQ(days->roleNames().value(258), QByteArray("isToday"));
}

TEST(ObjectVisibilityModel, RowsWhoseIdIsInTheSet)
{
    TouchTest::gui();
    // Ids run from 2 to 9 while the texts run from 0 to 7, so looking up by text and by id picks
    // different rows.
    auto source = numbered(8, 2);
    Touch::V1::QmlObjectVisibilityModel visible;
    // Without a source only the model's own role exists. Once a source is set, its roles are
    // listed alongside.
    EXPECT_EQ(visible.roleNames(), (QHash<int, QByteArray>{{356, "isVisible"}}));
    visible.setSourceModel(source.get());
    QAbstractItemModelTester tester(&visible, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(visible.roleNames().value(356), QByteArray("isVisible"));
    EXPECT_EQ(visible.roleNames().value(Qt::DisplayRole), QByteArray("display"));
    const auto flags = [&] {
        QVector<bool> all;
        for (int row = 0; row < visible.rowCount(); ++row)
            all << visible.index(row, 0).data(356).toBool();
        return all;
    };
    EXPECT_EQ(flags(), QVector<bool>(8, false)) << "nothing is visible at first";

    bitvector set(8);
    // The second argument is not the bit's value: after setBit(5, false) the row numbered 5 is the
    // one that becomes visible.
    set.setBit(5, false);
    visible.setProperty("visibleObjects", QVariant::fromValue(set));
    EXPECT_EQ(flags(), (QVector<bool>{false, false, false, false, false, true, false, false}))
        << "the id role is still the display text, the row's number";
    // Changing the role alone must refresh the flags. Id 5 is 2 + 3, so row 3 takes over from row
    // 5.
    visible.setProperty("objectIdRole", 300u);
    EXPECT_EQ(flags(), (QVector<bool>{false, false, false, true, false, false, false, false})) << "id 5 is row 3";
    EXPECT_EQ(visible.visibleObjects().value<bitvector>(), set);

    // Ids beyond the set: not visible.
    set.setBit(9, true);
    // Id 9 is 2 + 7, so row 7 joins row 3. Until now ids 8 and 9 lay past the set's eight bits and
    // read as not visible.
    visible.setVisibleObjects(QVariant::fromValue(set));
    EXPECT_EQ(flags(), (QVector<bool>{false, false, false, true, false, false, false, true}));

    QSignalSpy reset(&visible, &QAbstractItemModel::modelReset);
    // A value that doesn't hold a set is ignored: the earlier set stays and the views get no
    // reset.
    visible.setProperty("visibleObjects", QStringLiteral("5"));
    EXPECT_EQ(reset.count(), 0) << "not a set";
    EXPECT_EQ(visible.visibleObjects().value<bitvector>(), set);
    EXPECT_FALSE(visible.index(20, 0).data(356).isValid());
}
