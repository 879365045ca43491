#include "tarnix_core/selection/selection_manager.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <set>
#include <utility>
#include <vector>

namespace {

using Ids = std::set<uint32_t>;
using SelectionReport = std::pair<std::map<uint32_t, Ids>, std::map<uint32_t, Ids>>; // deselected, selected

std::map<uint32_t, Ids> selectionTestIds(const IdChangeSet &set)
{
    std::map<uint32_t, Ids> result;
    for (const auto &entry : set.sets())
        for (auto bit = entry.second.find_first(); bit != bitvector::npos; bit = entry.second.find_next(bit))
            result[entry.first].insert(static_cast<uint32_t>(bit));
    return result;
}

bitvector selectionTestBits(std::initializer_list<uint32_t> ids, uint32_t size = 16)
{
    bitvector bits(size);
    for (uint32_t id : ids)
        bits.setBit(id, true);
    return bits;
}

class RecordingSelectionManager : public SelectionManager
{
public:
    RecordingSelectionManager() : SelectionManager({{7, 16}, {3, 8}, {9, 0}, {7, 32}})
    {
        connect(this, &SelectionManager::selectionChanged, this,
                [this](const IdChangeSet &d, const IdChangeSet &s) {
                    reports.emplace_back(selectionTestIds(d), selectionTestIds(s));
                });
    }
    std::vector<SelectionReport> reports;
    std::vector<SelectionReport> hooks;
    int acquired = 0;
    int released = 0;
    size_t reportsAtRelease = 0;

protected:
    void lockAcquired() override { ++acquired; }
    void lockReleased() override
    {
        ++released;
        reportsAtRelease = reports.size();
    }
    void selectionAboutToChange(const IdChangeSet &d, const IdChangeSet &s) override
    {
        hooks.emplace_back(selectionTestIds(d), selectionTestIds(s));
    }
};

QtMessageHandler selectionTestPreviousHandler = nullptr;
QStringList selectionTestWarnings;

void selectionTestCaptureWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        selectionTestWarnings << text;
}

} // namespace

TEST(SelectionManagerTest, RegistersArraysWithTheirLastCapacity)
{
    RecordingSelectionManager m;
    EXPECT_EQ(m.selection(7).size(), 32u);
    EXPECT_EQ(m.selection(3).size(), 8u);
    EXPECT_EQ(m.selection(9).size(), 0u);
    EXPECT_EQ(m.selection(5).size(), 0u);
    EXPECT_FALSE(m.isSelected(9, 0));
    EXPECT_FALSE(m.isSelected(5, 0xFFFFFFFFu));
}

TEST(SelectionManagerTest, SelectReportsOnceWithTheChangedIds)
{
    RecordingSelectionManager m;
    m.select(7, selectionTestBits({3, 5}), SelectionManager::Add);
    ASSERT_EQ(m.reports.size(), 1u);
    EXPECT_TRUE(m.reports[0].first.empty());
    EXPECT_EQ(m.reports[0].second, (std::map<uint32_t, Ids>{{7, {3, 5}}}));
    EXPECT_EQ(m.hooks, m.reports);
    EXPECT_TRUE(m.isSelected(7, 3));
    EXPECT_TRUE(m.isSelected(7, 0xFFFFFFFFu));
    EXPECT_FALSE(m.isSelected(3, 0xFFFFFFFFu));
}

TEST(SelectionManagerTest, FlagsOfSelect)
{
    struct Case
    {
        const char *name;
        std::initializer_list<uint32_t> before;
        std::initializer_list<uint32_t> ids;
        uint32_t flags;
        Ids after;
    };
    const Case cases[] = {
        {"add", {1}, {1, 2}, SelectionManager::Add, {1, 2}},
        {"remove", {1, 2}, {2, 3}, SelectionManager::Remove, {1}},
        {"toggle", {1, 2}, {2, 3}, SelectionManager::Add | SelectionManager::Remove, {1, 3}},
        {"replace", {1, 2}, {2, 3}, SelectionManager::Replace, {2, 3}},
        {"clear and remove", {1, 2}, {2}, SelectionManager::ClearFirst | SelectionManager::Remove, {}},
    };
    for (const Case &c : cases) {
        RecordingSelectionManager m;
        m.select(7, selectionTestBits(c.before), SelectionManager::Add);
        m.reports.clear();
        m.select(7, selectionTestBits(c.ids), c.flags);
        EXPECT_EQ(selectionTestIds(IdChangeSet({{7, m.selection(7)}}))[7], c.after) << c.name;
    }
}

TEST(SelectionManagerTest, ReplaceReportsOnlyWhatChanged)
{
    RecordingSelectionManager m;
    m.select(7, selectionTestBits({1, 2}), SelectionManager::Add);
    m.reports.clear();
    m.select(7, selectionTestBits({2, 3}), SelectionManager::Replace);
    ASSERT_EQ(m.reports.size(), 1u);
    EXPECT_EQ(m.reports[0].first, (std::map<uint32_t, Ids>{{7, {1}}}));
    EXPECT_EQ(m.reports[0].second, (std::map<uint32_t, Ids>{{7, {3}}}));

    m.reports.clear();
    m.select(7, bitvector(), SelectionManager::Replace);
    EXPECT_TRUE(m.reports.empty());
    EXPECT_EQ(m.selection(7).count(), 2u);
    m.select(7, bitvector(4), SelectionManager::Replace);
    ASSERT_EQ(m.reports.size(), 1u);
    EXPECT_EQ(m.reports[0].first, (std::map<uint32_t, Ids>{{7, {2, 3}}}));
    EXPECT_TRUE(m.reports[0].second.empty());
}

TEST(SelectionManagerTest, SelectOne)
{
    RecordingSelectionManager m;
    m.selectOne(7, 4, SelectionManager::Replace);
    m.reports.clear();
    m.selectOne(7, 4, SelectionManager::Replace);
    EXPECT_TRUE(m.reports.empty());
    EXPECT_TRUE(m.hooks.size() == 1u);

    m.selectOne(7, 6, SelectionManager::Add);
    m.reports.clear();
    m.selectOne(7, 4, SelectionManager::Replace);
    ASSERT_EQ(m.reports.size(), 1u);
    EXPECT_EQ(m.reports[0].first, (std::map<uint32_t, Ids>{{7, {6}}}));
    EXPECT_TRUE(m.reports[0].second.empty());

    // Add with Remove only adds for one id.
    m.selectOne(7, 4, SelectionManager::Add | SelectionManager::Remove);
    EXPECT_TRUE(m.isSelected(7, 4));
    m.selectOne(7, 4, SelectionManager::Remove);
    EXPECT_FALSE(m.isSelected(7, 4));
}

TEST(SelectionManagerTest, IdsOutsideTheArraysAreIgnored)
{
    RecordingSelectionManager m;
    m.select(3, selectionTestBits({7, 8, 40}, 64), SelectionManager::Add);
    EXPECT_EQ(m.selection(3).size(), 8u);
    EXPECT_TRUE(m.isSelected(3, 7));
    EXPECT_FALSE(m.isSelected(3, 8));
    EXPECT_FALSE(m.isSelected(3, 40));
    ASSERT_EQ(m.reports.size(), 1u);
    EXPECT_EQ(m.reports[0].second, (std::map<uint32_t, Ids>{{3, {7}}}));

    m.reports.clear();
    m.selectOne(3, 8, SelectionManager::Add);
    m.selectOne(3, 1000000, SelectionManager::Replace);
    m.selectOne(5, 1, SelectionManager::Add);
    m.select(5, selectionTestBits({1}), SelectionManager::Add);
    m.selectOne(0xFFFFFFFFu, 1, SelectionManager::Add);
    m.selectOne(3, 0xFFFFFFFFu, SelectionManager::Add);
    m.clear(5);
    EXPECT_EQ(m.selection(3).size(), 8u);
    EXPECT_EQ(m.selection(5).size(), 0u);
    // Replace with an id past the capacity still clears first.
    ASSERT_EQ(m.reports.size(), 1u);
    EXPECT_EQ(m.reports[0].first, (std::map<uint32_t, Ids>{{3, {7}}}));
}

TEST(SelectionManagerTest, ClearOfOneArrayOrOfAll)
{
    RecordingSelectionManager m;
    m.select(7, selectionTestBits({1, 20}, 32), SelectionManager::Add);
    m.select(3, selectionTestBits({2}), SelectionManager::Add);
    m.reports.clear();
    m.clear(3);
    ASSERT_EQ(m.reports.size(), 1u);
    EXPECT_EQ(m.reports[0].first, (std::map<uint32_t, Ids>{{3, {2}}}));
    m.select(3, selectionTestBits({5}), SelectionManager::Add);
    m.reports.clear();
    m.clear(0xFFFFFFFFu);
    ASSERT_EQ(m.reports.size(), 1u);
    EXPECT_EQ(m.reports[0].first, (std::map<uint32_t, Ids>{{3, {5}}, {7, {1, 20}}}));
    EXPECT_TRUE(m.reports[0].second.empty());
    m.reports.clear();
    m.clear(0xFFFFFFFFu);
    EXPECT_TRUE(m.reports.empty());
}

TEST(SelectionManagerTest, NestedLocksMergeIntoOneReport)
{
    RecordingSelectionManager m;
    m.selectOne(7, 2, SelectionManager::Add);
    m.reports.clear();
    m.hooks.clear();
    {
        SelectionManager::Lock outer(m);
        {
            SelectionManager::Lock inner(m);
            m.selectOne(7, 7, SelectionManager::Add);
            m.selectOne(3, 1, SelectionManager::Add);
        }
        EXPECT_EQ(m.acquired, 1);
        EXPECT_EQ(m.released, 0);
        m.selectOne(7, 7, SelectionManager::Remove);
        m.selectOne(7, 2, SelectionManager::Remove);
        EXPECT_TRUE(m.reports.empty());
    }
    EXPECT_EQ(m.released, 1);
    EXPECT_EQ(m.reportsAtRelease, 0u); // the hook runs before the merged report
    ASSERT_EQ(m.reports.size(), 1u);
    EXPECT_EQ(m.reports[0].first, (std::map<uint32_t, Ids>{{7, {2}}}));
    EXPECT_EQ(m.reports[0].second, (std::map<uint32_t, Ids>{{3, {1}}}));

    // A change undone under the lock: the hook sees two empty sets, no signal.
    m.reports.clear();
    m.hooks.clear();
    {
        SelectionManager::Lock lock(m);
        m.selectOne(7, 7, SelectionManager::Add);
        m.selectOne(7, 7, SelectionManager::Remove);
    }
    ASSERT_EQ(m.hooks.size(), 1u);
    EXPECT_TRUE(m.hooks[0].first.empty());
    EXPECT_TRUE(m.hooks[0].second.empty());
    EXPECT_TRUE(m.reports.empty());
}

TEST(SelectionManagerTest, UnbalancedUnlockWarnsAndChangesNothing)
{
    RecordingSelectionManager m;
    m.lock();
    m.lock();
    m.unlock();
    m.unlock();
    selectionTestWarnings.clear();
    selectionTestPreviousHandler = qInstallMessageHandler(selectionTestCaptureWarnings);
    m.unlock();
    qInstallMessageHandler(selectionTestPreviousHandler);
    EXPECT_EQ(selectionTestWarnings, QStringList{QStringLiteral("Unbalanced locking of selection manager")});
    EXPECT_EQ(m.released, 1);
    EXPECT_TRUE(m.reports.empty());
    // The count stayed at 0: a change is reported at once.
    m.selectOne(7, 1, SelectionManager::Add);
    EXPECT_EQ(m.reports.size(), 1u);
}

TEST(SelectionManagerTest, ReceiverMaySelectAgainFromTheSignal)
{
    RecordingSelectionManager m;
    bool again = true;
    QObject::connect(&m, &SelectionManager::selectionChanged, &m, [&] {
        if (again) {
            again = false;
            m.selectOne(7, 9, SelectionManager::Add);
        }
    });
    m.selectOne(7, 1, SelectionManager::Add);
    ASSERT_EQ(m.reports.size(), 2u);
    EXPECT_TRUE(m.isSelected(7, 9));
    EXPECT_TRUE(m.isSelected(7, 1));
}

TEST(IdChangeSetTest, AcceptVisitsAcceptedArraysInOrder)
{
    struct SelectionRecorder : IdChangeSet::Visitor
    {
        std::vector<std::pair<uint32_t, uint32_t>> seen;
        bool visit(Archive::ArrayId a, Archive::ObjectId o) override
        {
            seen.emplace_back(a, o);
            return false;
        }
        bool acceptsArray(Archive::ArrayId a) override { return a != 4; }
    } recorder;
    IdChangeSet set({{0xFFFFFFF0u, selectionTestBits({0})}, {4, selectionTestBits({1})},
                     {2, selectionTestBits({9, 3}, 100)}});
    set.accept(recorder);
    EXPECT_EQ(recorder.seen, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 3}, {2, 9}, {0xFFFFFFF0u, 0}}));
}
