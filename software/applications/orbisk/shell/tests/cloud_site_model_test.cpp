// The cloud site list with its single check, and the child space filter
// over the engine's space list of a real project.

#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/cloud_site_model.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_objects/space.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Reads one role of every row as text, in row order. With Qt::CheckStateRole the result is "0" for
// an unchecked row and "2" for a checked one, which is how the tests below compare ticks.
QStringList names(const QAbstractItemModel &model, int role = Qt::DisplayRole)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(role).toString();
    return out;
}

// What Qt's model tester reports while one lives.
class ModelTesterReports
{
public:
    ModelTesterReports()
    {
        // The list is shared by all instances, so each new one starts by clearing what an earlier
        // one collected.
        reports().clear();
        m_previous = qInstallMessageHandler(&ModelTesterReports::handle);
    }
    // Puts back the handler that was active before, so instances must end in the reverse order of
    // their creation.
    ~ModelTesterReports() { qInstallMessageHandler(m_previous); }
    // Static because Qt's message handler is a plain function with no object to store into.
    static QStringList &reports()
    {
        static QStringList seen;
        return seen;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        // A message may come without a category, so the pointer is checked first. Messages of
        // other categories are neither kept nor passed on while this handler is installed.
        if (context.category && QByteArray(context.category) == "qt.modeltest")
            reports() << text;
    }
    QtMessageHandler m_previous = nullptr;
};

// Runs the model through sorting, ticking and resets while Qt's model tester watches every signal
// it emits.
TEST(CloudSiteModel, SortsSitesAndKeepsOneCheck)
{
    // Declared before the model and the tester, so it is destroyed after them and catches what
    // they report until the end.
    ModelTesterReports reported;
    CloudSiteModel model;
    // In Warning mode a broken model rule is logged under the tester's category and doesn't stop
    // the process, so the test can collect the messages and compare them at the end.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Given out of order and in mixed case: the sort must put "Site 2" before "site 10", by number
    // and not by character. The ids then read b, a, c, which shows that each stays with its name.
    model.setSites({{"c", "site 10"}, {"a", "Site 2"}, {"b", "Alpha"}});
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags) << "the root is no site";
    EXPECT_EQ(names(model), QStringList({"Alpha", "Site 2", "site 10"}));
    EXPECT_EQ(names(model, CloudSiteModel::SiteIdRole), QStringList({"b", "a", "c"}));
    EXPECT_TRUE(model.flags(model.index(0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.data(model.index(0), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());

    QSignalSpy rows(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy current(&model, &CloudSiteModel::currentSiteChanged);
    auto checks = [&] { return names(model, Qt::CheckStateRole); };

    // A current site that is not listed checks nothing.
    model.setCurrentSite("gone");
    // An id that isn't listed is still taken as the current site and notified once, though no row
    // can show it.
    EXPECT_EQ(checks(), QStringList({"0", "0", "0"}));
    model.setCurrentSite("gone");
    EXPECT_EQ(current.count(), 1) << "the same site notifies nothing";

    // One setData call, the result it must return and the current site it must leave. An empty
    // currentAfter means that no site is chosen.
    struct Step
    {
        const char *name;
        int row;
        QVariant value;
        int role;
        bool result;
        const char *currentAfter;
    };
    // Each row starts from the state the one before it left. The partly checked value clears row 2
    // only because "c" was chosen two changes earlier, and "yes" turns into the number 0, which is
    // Unchecked, and so clears "b".
    const Step steps[] = {
        {"check a row", 1, int(Qt::Checked), Qt::CheckStateRole, true, "a"},
        {"check it again", 1, int(Qt::Checked), Qt::CheckStateRole, false, "a"},
        {"check another", 2, int(Qt::Checked), Qt::CheckStateRole, true, "c"},
        {"uncheck a row that is not checked", 0, int(Qt::Unchecked), Qt::CheckStateRole, false, "c"},
        {"another role", 2, int(Qt::Unchecked), Qt::DisplayRole, false, "c"},
        {"partly checked counts as unchecked", 2, int(Qt::PartiallyChecked), Qt::CheckStateRole, true, ""},
        {"check once more", 0, int(Qt::Checked), Qt::CheckStateRole, true, "b"},
        {"unconvertible value unchecks", 0, QVariant(QStringLiteral("yes")), Qt::CheckStateRole, true, ""},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        rows.clear();
        current.clear();
        EXPECT_EQ(model.setData(model.index(step.row), step.value, step.role), step.result);
        EXPECT_EQ(model.currentSite(), QString::fromLatin1(step.currentAfter));
        // A call that returns false must emit nothing at all. Asserting the count also protects
        // the at(0) reads below, which need an entry.
        ASSERT_EQ(rows.count(), step.result ? 1 : 0);
        ASSERT_EQ(current.count(), step.result ? 1 : 0);
        if (step.result) {
            // Moving the tick changes two rows, the old and the new. The model reports the whole
            // range 0 to 2 in one signal, limited to the check state role.
            EXPECT_EQ(rows.at(0).at(0).toModelIndex().row(), 0);
            EXPECT_EQ(rows.at(0).at(1).toModelIndex().row(), 2) << "one signal over every row";
            EXPECT_EQ(rows.at(0).at(2).value<QVector<int>>(), QVector<int>{Qt::CheckStateRole});
            EXPECT_EQ(current.at(0).at(0).toString(), QString::fromLatin1(step.currentAfter));
        }
        const QStringList states = checks();
        // "2" is Qt::Checked. None is allowed, because a tick can be cleared, but never two.
        EXPECT_LE(states.count("2"), 1);
    }
    // An invalid index must be refused and not taken for a row.
    EXPECT_FALSE(model.setData(QModelIndex(), int(Qt::Checked), Qt::CheckStateRole));

    // A new list keeps the current site.
    model.setCurrentSite("a");
    model.setSites({{"a", "Other"}});
    // The id alone decides: site "a" comes back under another name and is still checked.
    EXPECT_EQ(checks(), QStringList({"2"}));
    // Emptying the list is one more reset for the model tester to watch before its reports are
    // compared.
    model.setSites({});
    EXPECT_EQ(ModelTesterReports::reports().join(QLatin1Char('\n')).toStdString(), "") << "over every reset and change";
}

// Opens a new project with three spaces: upper and side at the top, and lower inside upper. That
// gives a subtree of two, a leaf and an unrelated neighbour to filter by.
class ChildSpaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LumekApp &app = ShellTest::app();
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
        // The three spaces go into one transaction, and upper must come first because its id is
        // the parent of lower.
        Archive::EditTransaction transaction(db);
        upper = add(0);
        lower = add(upper);
        side = add(0);
        transaction.commit();
        // Lets queued updates run, so the engine's space model has caught up before a test reads
        // it.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        LumekApp &app = ShellTest::app();
        // The added spaces count as edits, so the modified mark is cleared before closing. The
        // project has to be closed here because the application outlives the test.
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    // Adds one space under the given parent, where 0 is the project itself. The caller must have a
    // transaction open on db and commit it afterwards.
    Archive::ObjectId add(Archive::ObjectId parent)
    {
        auto *space = new Space;
        space->location.spaceId = parent;
        Archive::ObjectPtr<Archive::ObjectBase> handle(space, 0, 0);
        // Starts out as invalid and receives the new id from addObject, which is the value
        // returned.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Space::ARRAY_ID, id, handle, db);
        return id;
    }
    // Keeps the row order, so two models can be compared for the same sequence and not just for
    // the same spaces.
    static std::vector<uint> ids(const QAbstractItemModel &model)
    {
        std::vector<uint> out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.push_back(model.index(row, 0).data(257).toUInt());
        return out;
    }
    uint32_t db = 0;
    Archive::ObjectId upper = 0, lower = 0, side = 0;
};

// The filter doesn't sit on the space model directly: its source model is a sorter over it. Order
// is checked once, against that sorter, and membership is checked for each parent after that.
TEST_F(ChildSpaces, ShowsASubtreeInTheSortersOrder)
{
    SpaceModel &spaces = *ShellTest::app().engine()->spaceModel();
    ChildSpaceFilterModel filter(&spaces);
    QAbstractItemModelTester tester(&filter);
    EXPECT_EQ(filter.rowCount(), 0) << "no parent space, no rows";

    filter.setParentSpace(0);
    // The project space holds every space, in the sorter's order.
    const QAbstractItemModel &sorter = *filter.sourceModel();
    EXPECT_EQ(ids(filter), ids(sorter));
    EXPECT_EQ(filter.rowCount(), spaces.rowCount());
    // Sorted by id before comparing, because these checks are about which spaces are in the
    // subtree and not about their order.
    auto subset = [&](Archive::ObjectId parent) {
        filter.setParentSpace(parent);
        std::vector<uint> got = ids(filter);
        std::sort(got.begin(), got.end());
        return got;
    };
    // The held space is part of its own subtree, so upper gives two rows and the leaf lower gives
    // one.
    EXPECT_EQ(subset(upper), (std::vector<uint>{upper, lower}));
    EXPECT_EQ(subset(lower), (std::vector<uint>{lower}));
    EXPECT_EQ(subset(side), (std::vector<uint>{side}));
    EXPECT_TRUE(subset(999).empty()) << "a parent that names no space";

    // A new child of the held space joins the list.
    filter.setParentSpace(upper);
    {
        // The new space goes below lower, two levels under the held space, so the filter has to
        // follow the whole chain of parents. The rows are then upper, lower and the new one.
        Archive::EditTransaction transaction(db);
        add(lower);
        transaction.commit();
        // The filter is not told about the change. It has to pick it up from its source once
        // pending events have run.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(filter.rowCount(), 3);
}

} // namespace
