#pragma once

// The model behind the plan's fixture-order mode: the fixtures of the active
// space get numbers 1..2000, automatically from their plan positions or by
// hand, on a working table with its own undo history. Commit writes the
// whole table to the project as one undoable step; Cancel drops it.

#include "orbisk/widgets/plan/states/lumek_state_text.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QObject>
#include <QString>
#include <QUndoCommand>
#include <QUndoStack>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include <functional>
#include <memory>
#include <vector>

class CommittableState;
class LumekSelectionManager;
class LumekUndoManager;
class QAction;
class QStateMachine;
class SpaceTransformCache;

struct FixtureOrderEntry
{
    quint32 fixture;
    qint32 order;
};

struct ByFixture
{
};
struct ByOrder
{
};

using FixtureOrderMap = boost::multi_index_container<
    FixtureOrderEntry,
    boost::multi_index::indexed_by<
        boost::multi_index::ordered_unique<boost::multi_index::tag<ByFixture>,
                                           boost::multi_index::member<FixtureOrderEntry, quint32,
                                                                      &FixtureOrderEntry::fixture>>,
        boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByOrder>,
                                               boost::multi_index::member<FixtureOrderEntry, qint32,
                                                                          &FixtureOrderEntry::order>>>>;

// What the editor needs of the application; the engine fills it, tests give
// it the real pieces without a whole engine.
struct FixtureOrderEditorServices
{
    std::function<LumekUndoManager *()> undo;
    std::function<LumekSelectionManager *()> selection;
    QStateMachine *machine = nullptr;
    // The "EditFixtureOrder" state of the machine.
    CommittableState *state = nullptr;
    SpaceTransformCache *transforms = nullptr;
    // The plan's snap step: the band height of automatic orders.
    std::function<double()> snapStep;
    uint32_t dbId = 0;
};

class FixtureOrderEditor : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 FixtureBits = 2000;
    static constexpr quint32 InstanceBits = 4000;
    static constexpr qint32 LowestOrder = 1;
    static constexpr qint32 HighestOrder = 2000;
    static constexpr int KindCount = 20;

    // Directions of setOrders: snakes and rasters along rows or columns.
    enum ScanOrder { SnakeRows = 0, SnakeColumns = 1, RasterRows = 2, RasterColumns = 3 };

    explicit FixtureOrderEditor(const FixtureOrderEditorServices &services);
    ~FixtureOrderEditor() override;

    // Start corners are edge flags: 3 top left, 9 top right, 6 bottom left,
    // 12 bottom right.
    void setOrders(int startCorner, int direction, unsigned firstNumber);
    void applyOrderKind(int kind, unsigned firstNumber);
    void setOrderNumber(unsigned number);
    void increment();
    void decrement();
    void selectNextOrder();
    void selectPreviousOrder();

    bool isActive() const;
    int orderOf(unsigned fixtureId) const;
    bitvector fixturesWithOrder(int order) const;
    // Distinct numbers ascending, -1 before each number that does not follow
    // the one before (and before a first number other than 1).
    std::vector<int> orderSequence() const;
    QAction *commitAction() const;
    QAction *cancelAction() const;
    QAction *incrementAction() const { return m_increment.get(); }
    QAction *decrementAction() const { return m_decrement.get(); }
    void retranslate();

    LumekStateText *stateText() { return &m_stateText; }
    QUndoStack *undoStack() { return &m_undoStack; }
    Archive::ObjectId space() const { return m_space; }
    const bitvector &fixtures() const { return m_fixtures; }
    const bitvector &instances() const { return m_instances; }

    static QString orderKindName(int kind);
    // The automatic kind for a corner and direction; -1 for another corner.
    static int orderKindFor(int startCorner, int direction);
    // The working number a hand edit stores: sum or value limited to 1..2000.
    static qint32 limitedOrder(quint32 value);

signals:
    void orderChanged(const bitvector &fixtureIds);

private:
    class SetOrderCommand;

    void open();
    void setStateTexts();
    void leave();
    void commitOrders();
    void discard();
    void pushStep(const QString &text, FixtureOrderMap table, const bitvector &affected, bool mergeable);
    void stepBy(int delta, const QString &text);
    void selectOrder(bool next);
    bitvector selectedFixtures() const;
    LumekSelectionManager *selection() const;

    std::unique_ptr<QAction> m_increment;
    std::unique_ptr<QAction> m_decrement;
    std::function<void()> m_exitAction;
    FixtureOrderEditorServices m_services;
    LumekStateText m_stateText;
    QUndoStack m_undoStack;
    Archive::ObjectId m_space = Archive::INVALID_OBJECT;
    bitvector m_fixtures;
    bitvector m_instances;
    FixtureOrderMap m_table;
};
