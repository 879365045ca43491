/*
 * Holds a working table of fixture numbers while one state of the plan's state machine is active.
 * Entering the state runs open, which loads the table and hands the editor's own undo stack to the
 * undo manager. Leaving it runs leave, which takes that stack off again and then runs the pending
 * exit action: a write to the project or a plain discard. In between, an edit builds a complete
 * new table and gives it to pushStep, whose command swaps it with the current one and emits
 * orderChanged. Queries and selection moves look numbers up in that same table.
 */
#include "orbisk/widgets/plan/fixture_order_editor.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/fixture_order_command.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/plan/space_transform_cache.h"
#include "orbisk/widgets/plan/states/lumek_state.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/archive_command.h"

#include <QAction>
#include <QCoreApplication>
#include <QStateMachine>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

QString editorTr(const char *text)
{
    return QCoreApplication::translate("FixtureOrderEditor", text);
}

// One placed instance while an automatic order is worked out. Row and column stay 0 until all
// positions are banded. A fixture with several instances has several items.
struct OrderItem
{
    quint32 fixture;
    double x;
    double y;
    int row;
    int column;
};

// Bands of one tolerance: a value's band is floor(value / tolerance), and a
// band's index counts the bands before it.
class Bands
{
public:
    // The tolerance must be above zero, because band divides by it.
    explicit Bands(double tolerance) : m_tolerance(tolerance) {}
    void add(double value) { m_bands.insert(band(value)); }
    // Holds only for a value already added, and only after the last add, since a new lower band
    // shifts the indexes above it. With tolerance 0.5 the values 0.1, 0.4 and 1.2 fall in bands 0,
    // 0 and 2 and get indexes 0, 0 and 1: an empty band takes no index.
    int indexOf(double value) const { return int(std::distance(m_bands.begin(), m_bands.find(band(value)))); }
    int count() const { return int(m_bands.size()); }

private:
    double band(double value) const { return std::floor(value / m_tolerance); }
    double m_tolerance;
    std::set<double> m_bands;
};

// Same line: odd lines (counted from 1) run one way, even lines the other.
bool alongLine(int k, int a, int b, bool oddAscending)
{
    const bool ascending = (k % 2 == 1) == oddAscending;
    return ascending ? a < b : a > b;
}

// Gives the sort rule of a kind, or an empty function for an unknown one, which the caller can
// test for. Rows count from the smallest y, columns from the smallest x. The case numbers must
// stay in step with the names in orderKindName and the tables in orderKindFor. The two counts
// matter only to the snakes that start at the last row or column.
std::function<bool(const OrderItem &, const OrderItem &)> ruleOf(int kind, int rows, int columns)
{
    using I = const OrderItem &;
    switch (kind) {
    case 0: return [](I a, I b) { return a.x < b.x; };
    case 1: return [](I a, I b) { return a.row != b.row ? a.row > b.row : a.column < b.column; };
    case 2: return [](I a, I b) { return a.row != b.row ? a.row < b.row : a.column < b.column; };
    case 3:
        return [rows](I a, I b) {
            const int ka = rows - a.row, kb = rows - b.row;
            return ka != kb ? ka < kb : alongLine(ka, a.column, b.column, true);
        };
    case 4:
        return [](I a, I b) {
            const int ka = a.row + 1, kb = b.row + 1;
            return ka != kb ? ka < kb : alongLine(ka, a.column, b.column, true);
        };
    case 5: return [](I a, I b) { return a.x > b.x; };
    case 6: return [](I a, I b) { return a.row != b.row ? a.row > b.row : a.column > b.column; };
    case 7: return [](I a, I b) { return a.row != b.row ? a.row < b.row : a.column > b.column; };
    case 8:
        return [rows](I a, I b) {
            const int ka = rows - a.row, kb = rows - b.row;
            return ka != kb ? ka < kb : alongLine(ka, a.column, b.column, false);
        };
    case 9:
        return [](I a, I b) {
            const int ka = a.row + 1, kb = b.row + 1;
            return ka != kb ? ka < kb : alongLine(ka, a.column, b.column, false);
        };
    case 10: return [](I a, I b) { return a.y < b.y; };
    case 11: return [](I a, I b) { return a.column != b.column ? a.column > b.column : a.row < b.row; };
    case 12: return [](I a, I b) { return a.column != b.column ? a.column < b.column : a.row < b.row; };
    case 13:
        // Columns are the lines now, counted from the right, and the row decides within a line.
        return [columns](I a, I b) {
            const int ka = columns - a.column, kb = columns - b.column;
            return ka != kb ? ka < kb : alongLine(ka, a.row, b.row, true);
        };
    case 14:
        return [](I a, I b) {
            const int ka = a.column + 1, kb = b.column + 1;
            return ka != kb ? ka < kb : alongLine(ka, a.row, b.row, true);
        };
    case 15: return [](I a, I b) { return a.y > b.y; };
    case 16: return [](I a, I b) { return a.column != b.column ? a.column > b.column : a.row > b.row; };
    case 17: return [](I a, I b) { return a.column != b.column ? a.column < b.column : a.row > b.row; };
    case 18:
        return [columns](I a, I b) {
            const int ka = columns - a.column, kb = columns - b.column;
            return ka != kb ? ka < kb : alongLine(ka, a.row, b.row, false);
        };
    case 19:
        return [](I a, I b) {
            const int ka = a.column + 1, kb = b.column + 1;
            return ka != kb ? ka < kb : alongLine(ka, a.row, b.row, false);
        };
    default: return {};
    }
}

} // namespace

// --- One local step

class FixtureOrderEditor::SetOrderCommand : public QUndoCommand
{
public:
    // Takes the table as it shall be after the step. The editor is not touched until the first
    // redo.
    SetOrderCommand(FixtureOrderEditor *editor, const QString &text, FixtureOrderMap table,
                    const bitvector &affected, bool mergeable)
        : QUndoCommand(text), m_editor(editor), m_table(std::move(table)), m_affected(affected),
          m_mergeable(mergeable)
    {
    }

    // Undo and redo are the same exchange, so they must keep alternating, as QUndoStack makes them
    // do.
    void undo() override { swap(); }
    void redo() override { swap(); }
    // QUndoStack offers a merge only between commands with equal ids.
    int id() const override { return commandIdOf<SetOrderCommand>(); }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *step = dynamic_cast<const SetOrderCommand *>(other);
        // Both steps must be mergeable and name the same fixtures, so a changed selection starts a
        // new undo step.
        if (!step || !m_mergeable || !step->m_mergeable || step->m_affected != m_affected)
            return false;
        // QUndoStack has already run the newer command's redo when it asks for a merge. The editor
        // thus holds the newest table and this command still the one from before its first step,
        // so m_table must stay as it is. Three increments from 5 leave 8 in the editor and 5 here,
        // and one undo takes back all three.
        setText(step->text());
        return true;
    }

private:
    void swap()
    {
        // The command now keeps the table that was in force, ready for the opposite move. The
        // signal comes after the swap so that listeners read the new numbers.
        m_editor->m_table.swap(m_table);
        emit m_editor->orderChanged(m_affected);
    }

    FixtureOrderEditor *m_editor;
    FixtureOrderMap m_table;
    bitvector m_affected;
    bool m_mergeable;
};

// --- Editor

FixtureOrderEditor::FixtureOrderEditor(const FixtureOrderEditorServices &services)
    : m_increment(std::make_unique<QAction>()), m_decrement(std::make_unique<QAction>()), m_services(services),
      m_fixtures(FixtureBits), m_instances(InstanceBits)
{
    m_increment->setShortcut(QKeySequence(Qt::Key_Plus));
    m_decrement->setShortcut(QKeySequence(Qt::Key_Minus));
    connect(m_increment.get(), &QAction::triggered, this, &FixtureOrderEditor::increment);
    connect(m_decrement.get(), &QAction::triggered, this, &FixtureOrderEditor::decrement);
    if (CommittableState *state = m_services.state) {
        connect(state, &CommittableState::committed, this, [this] {
            // Only notes the wish to commit. The write itself happens in leave, once the machine
            // has handled the posted event and left the state. The machine takes ownership of the
            // event.
            m_exitAction = [this] { commitOrders(); };
            if (m_services.machine)
                m_services.machine->postEvent(new DeactivateFixtureOrderEditorEvent);
        });
        // Cancel sets no exit action, because open has already made discard the pending one.
        connect(state, &CommittableState::cancelled, this, [this] {
            if (m_services.machine)
                m_services.machine->postEvent(new DeactivateFixtureOrderEditorEvent);
        });
        connect(state, &QAbstractState::entered, this, &FixtureOrderEditor::open);
        connect(state, &QAbstractState::exited, this, &FixtureOrderEditor::leave);
    }
    retranslate();
}

// Defined here, where QAction is a complete type; the header only declares it, and the unique_ptr
// members need the full type to delete it.
FixtureOrderEditor::~FixtureOrderEditor() = default;

LumekSelectionManager *FixtureOrderEditor::selection() const
{
    // Calling an empty std::function throws, so the getter is tested before its result. Callers
    // have to handle null.
    return m_services.selection ? m_services.selection() : nullptr;
}

void FixtureOrderEditor::retranslate()
{
    setStateTexts();
    setActionTexts(m_increment.get(), editorTr("Increment"), editorTr("Manually move the selected fixtures up the order"));
    setActionTexts(m_decrement.get(), editorTr("Decrement"),
                   editorTr("Manually move the selected fixtures down the order"));
}

void FixtureOrderEditor::setStateTexts()
{
    // Between edits there is no space to name.
    if (m_space != Archive::INVALID_OBJECT)
        m_stateText.setTitleText(
            editorTr("Setting fixture order for %1...").arg(DisplayNames::spaceName(qint32(m_space))));
    m_stateText.setTipText(editorTr("Press +/- to increment/decrement. Press Escape to cancel."));
}

bool FixtureOrderEditor::isActive() const
{
    return m_services.state && m_services.state->active();
}

QAction *FixtureOrderEditor::commitAction() const
{
    return m_services.state ? m_services.state->commitAction() : nullptr;
}

QAction *FixtureOrderEditor::cancelAction() const
{
    return m_services.state ? m_services.state->cancelAction() : nullptr;
}

void FixtureOrderEditor::open()
{
    m_table.clear();
    LumekSelectionManager *manager = selection();
    m_space = manager ? manager->activeSpace() : Archive::INVALID_OBJECT;
    m_fixtures = UsageTracker::fixturesInSpace(m_space, 1, m_services.dbId);
    // A fixed width gives this set the same range as the other fixture sets, and the loop below
    // meets no id of 2000 or more.
    m_fixtures.resize(FixtureBits);
    for (auto id = m_fixtures.find_first(); id != bitvector::npos; id = m_fixtures.find_next(id)) {
        const auto fixture = Archive::getObject<Fixture>(Archive::ObjectId(id), m_services.dbId);
        // An id without a fixture object gets no entry, and edits later pass over it. An all-ones
        // 32-bit word becomes -1 through the cast.
        if (fixture)
            m_table.insert({quint32(id), qint32(fixture->fixtureLastWord())});
    }
    m_instances.reset();
    UsageTracker::collectFixtureInstancesOfAll(m_fixtures, m_instances, m_services.dbId);
    // Goes out only after the table and both sets are filled, since listeners read them back from
    // the editor.
    emit orderChanged(m_fixtures);
    setStateTexts();
    // The default for any exit that no commit came before.
    m_exitAction = [this] { discard(); };
    if (LumekUndoManager *undo = m_services.undo ? m_services.undo() : nullptr)
        undo->pushStack(&m_undoStack);
}

void FixtureOrderEditor::leave()
{
    // The local stack has to come off the manager before the exit action runs, because
    // commitOrders pushes its project command to that same manager.
    if (LumekUndoManager *undo = m_services.undo ? m_services.undo() : nullptr)
        undo->popStack();
    // Drops the local steps without undoing them, so none can be replayed on the table of a later
    // session.
    m_undoStack.clear();
    // A moved-from std::function has unspecified content, hence the explicit reset. A second exit
    // then finds nothing to run.
    const std::function<void()> exit = std::move(m_exitAction);
    m_exitAction = nullptr;
    if (exit)
        exit();
}

void FixtureOrderEditor::commitOrders()
{
    // Copies the numbers out before discard empties the table. The command receives them keyed by
    // fixture.
    std::map<quint32, qint32> orders;
    for (const FixtureOrderEntry &entry : m_table.get<ByFixture>())
        orders.emplace(entry.fixture, entry.order);
    if (LumekUndoManager *undo = m_services.undo ? m_services.undo() : nullptr)
        undo->push(std::make_unique<SetFixtureOrderCommand>(std::move(orders)));
    discard();
}

void FixtureOrderEditor::discard()
{
    // Ends the session's data without emitting orderChanged.
    m_space = Archive::INVALID_OBJECT;
    m_fixtures.reset();
    m_instances.reset();
    m_table.clear();
}

void FixtureOrderEditor::pushStep(const QString &text, FixtureOrderMap table, const bitvector &affected,
                                  bool mergeable)
{
    // The stack takes ownership and calls redo at once, which puts the table into the editor and
    // emits the signal. Edits therefore never write m_table themselves.
    m_undoStack.push(new SetOrderCommand(this, text, std::move(table), affected, mergeable));
}

QString FixtureOrderEditor::orderKindName(int kind)
{
    // Indexed by kind, in the order of the cases in ruleOf. QT_TRANSLATE_NOOP only marks the texts
    // for extraction; the lookup is done on return, so a language change shows at the next call.
    static const char *const names[KindCount] = {
        QT_TRANSLATE_NOOP("QObject", "Left to Right"),
        QT_TRANSLATE_NOOP("QObject", "Left to Right Raster Upward"),
        QT_TRANSLATE_NOOP("QObject", "Left to Right Raster Downward"),
        QT_TRANSLATE_NOOP("QObject", "Left to Right Snake Upward"),
        QT_TRANSLATE_NOOP("QObject", "Left to Right Snake Downward"),
        QT_TRANSLATE_NOOP("QObject", "Right to Left"),
        QT_TRANSLATE_NOOP("QObject", "Right to Left Raster Upward"),
        QT_TRANSLATE_NOOP("QObject", "Right to Left Raster Downward"),
        QT_TRANSLATE_NOOP("QObject", "Right to Left Snake Upward"),
        QT_TRANSLATE_NOOP("QObject", "Right to Left Snake Downward"),
        QT_TRANSLATE_NOOP("QObject", "Top to Bottom"),
        QT_TRANSLATE_NOOP("QObject", "Top to Bottom Raster Left"),
        QT_TRANSLATE_NOOP("QObject", "Top to Bottom Raster Right"),
        QT_TRANSLATE_NOOP("QObject", "Top to Bottom Snake Left"),
        QT_TRANSLATE_NOOP("QObject", "Top to Bottom Snake Right"),
        QT_TRANSLATE_NOOP("QObject", "Bottom to Top"),
        QT_TRANSLATE_NOOP("QObject", "Bottom to Top Raster Left"),
        QT_TRANSLATE_NOOP("QObject", "Bottom to Top Raster Right"),
        QT_TRANSLATE_NOOP("QObject", "Bottom to Top Snake Left"),
        QT_TRANSLATE_NOOP("QObject", "Bottom to Top Snake Right"),
    };
    if (kind < 0 || kind >= KindCount)
        return QString();
    return QCoreApplication::translate("QObject", names[kind]);
}

int FixtureOrderEditor::orderKindFor(int startCorner, int direction)
{
    if (direction < 0 || direction > 3)
        return -1;
    // The tables are indexed by ScanOrder: snake rows, snake columns, raster rows, raster columns.
    // Corner 9 with RasterColumns gives 11, which takes the columns from the right and runs each
    // one downwards. Kinds 0, 5, 10 and 15 are in none of the tables and are reached through
    // applyOrderKind alone.
    static const int topLeft[4] = {4, 14, 2, 12};
    static const int topRight[4] = {9, 13, 7, 11};
    static const int bottomLeft[4] = {3, 19, 1, 17};
    static const int bottomRight[4] = {8, 18, 6, 16};
    switch (startCorner) {
    case 3: return topLeft[direction];
    case 9: return topRight[direction];
    case 6: return bottomLeft[direction];
    case 12: return bottomRight[direction];
    default: return -1;
    }
}

qint32 FixtureOrderEditor::limitedOrder(quint32 value)
{
    // Works on unsigned values, so 0 becomes 1, while a negative number cast to quint32 is huge
    // and becomes 2000.
    return qint32(std::max(std::min(value, quint32(HighestOrder)), quint32(LowestOrder)));
}

void FixtureOrderEditor::setOrders(int startCorner, int direction, unsigned firstNumber)
{
    // A corner or direction without a kind leaves the table and the undo history as they are.
    const int kind = orderKindFor(startCorner, direction);
    if (kind >= 0)
        applyOrderKind(kind, firstNumber);
}

void FixtureOrderEditor::applyOrderKind(int kind, unsigned firstNumber)
{
    // Tests only whether the kind exists. The real counts are known after all positions are
    // banded, so the rule is made again for the sort.
    const auto rule = ruleOf(kind, 0, 0);
    if (!rule)
        return;
    const double step = m_services.snapStep ? m_services.snapStep() : 1.0;
    // A step of zero or less cannot serve as a divisor in Bands and is replaced by 1.
    const double tolerance = step > 0 ? step : 1.0;
    Bands rows(tolerance), columns(tolerance);
    std::vector<OrderItem> items;
    bitvector affected(FixtureBits);
    for (auto id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id)) {
        const auto instance = Archive::getObject<FixtureInstance>(Archive::ObjectId(id), m_services.dbId);
        // The second test keeps the fixture id within the range of the affected set.
        if (!instance || instance->fixture >= FixtureBits)
            continue;
        // Positions are compared after mapping for the space being ordered; without a transform
        // cache the stored position is used as it is.
        const QPointF at = m_services.transforms
                               ? m_services.transforms->mapLocation(instance->location, qint32(m_space)).position
                               : instance->location.position;
        rows.add(at.y());
        columns.add(at.x());
        items.push_back({instance->fixture, at.x(), at.y(), 0, 0});
        affected.setBit(instance->fixture, false);
    }
    // Needs its own pass, because a later position can add a band in front of earlier ones.
    for (OrderItem &item : items) {
        item.row = rows.indexOf(item.y);
        item.column = columns.indexOf(item.x);
    }
    std::sort(items.begin(), items.end(), ruleOf(kind, rows.count(), columns.count()));

    // Starts empty instead of from a copy, so no old number carries over.
    FixtureOrderMap table;
    qint32 number = limitedOrder(firstNumber);
    for (const OrderItem &item : items) {
        // The insert fails for a fixture already in the table, so a fixture with several instances
        // takes its number from the first one in sort order, and no number is used up by the
        // others. From 1999, three fixtures get 1999, 2000 and 2000.
        if (table.insert({item.fixture, number}).second)
            number = std::min(number + 1, HighestOrder);
    }
    // Not mergeable, so each automatic order stays a separate undo step.
    pushStep(editorTr("Set Fixture Orders to %1").arg(orderKindName(kind)), std::move(table), affected, false);
}

bitvector FixtureOrderEditor::selectedFixtures() const
{
    bitvector selected(FixtureBits);
    if (const LumekSelectionManager *manager = selection()) {
        const bitvector &bits = manager->selection(Fixture::ARRAY_ID);
        // Bits are visited in ascending order, so the loop can stop at the first id outside the
        // fixture range.
        for (auto id = bits.find_first(); id != bitvector::npos && id < FixtureBits; id = bits.find_next(id))
            selected.setBit(uint32_t(id), false);
    }
    return selected;
}

void FixtureOrderEditor::stepBy(int delta, const QString &text)
{
    // The edit goes to a copy because the undo command exchanges whole tables.
    FixtureOrderMap copy = m_table;
    const bitvector selected = selectedFixtures();
    auto &byFixture = copy.get<ByFixture>();
    for (auto id = selected.find_first(); id != bitvector::npos; id = selected.find_next(id)) {
        const auto found = byFixture.find(quint32(id));
        if (found == byFixture.end())
            continue;
        // The sum wraps as unsigned. Decrementing 1 gives 0, limited to 1; incrementing an
        // unnumbered fixture (-1, all ones) also gives 0 and so 1; decrementing it gives
        // 0xFFFFFFFE and so 2000.
        const qint32 order = limitedOrder(quint32(found->order) + quint32(delta));
        // Elements of a multi_index container are const; modify changes the number and moves the
        // entry to its new place in the ByOrder index.
        byFixture.modify(found, [order](FixtureOrderEntry &entry) { entry.order = order; });
    }
    // Mergeable, so repeated key presses on one selection become a single undo step.
    pushStep(text, std::move(copy), selected, true);
}

void FixtureOrderEditor::increment()
{
    stepBy(1, editorTr("Increment Order Number"));
}

void FixtureOrderEditor::decrement()
{
    stepBy(-1, editorTr("Decrement Order Number"));
}

void FixtureOrderEditor::setOrderNumber(unsigned number)
{
    FixtureOrderMap copy = m_table;
    const bitvector selected = selectedFixtures();
    // All selected fixtures get this one number, which the non-unique ByOrder index permits.
    const qint32 order = limitedOrder(number);
    auto &byFixture = copy.get<ByFixture>();
    for (auto id = selected.find_first(); id != bitvector::npos; id = selected.find_next(id)) {
        const auto found = byFixture.find(quint32(id));
        if (found != byFixture.end())
            byFixture.modify(found, [order](FixtureOrderEntry &entry) { entry.order = order; });
    }
    pushStep(editorTr("Set Order Number"), std::move(copy), selected, true);
}

int FixtureOrderEditor::orderOf(unsigned fixtureId) const
{
    const auto &byFixture = m_table.get<ByFixture>();
    const auto found = byFixture.find(quint32(fixtureId));
    // The result -1 can mean a fixture outside the table or one stored without a number.
    return found == byFixture.end() ? -1 : found->order;
}

bitvector FixtureOrderEditor::fixturesWithOrder(int order) const
{
    bitvector result(FixtureBits);
    // Works for -1 as well, which selectOrder uses to select the unnumbered fixtures.
    const auto range = m_table.get<ByOrder>().equal_range(order);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->fixture < FixtureBits)
            result.setBit(it->fixture, false);
    }
    return result;
}

std::vector<int> FixtureOrderEditor::orderSequence() const
{
    std::vector<int> sequence;
    // Starting at 0 makes a first number of 1 count as following on. The numbers 2, 3, 3, 7 give
    // -1, 2, 3, -1, 7.
    int previous = 0;
    for (const FixtureOrderEntry &entry : m_table.get<ByOrder>()) {
        // A fixture that never had a number (stored as all ones) has no
        // place in the chain.
        if (entry.order < LowestOrder || entry.order == previous)
            continue;
        if (entry.order != previous + 1)
            sequence.push_back(-1);
        sequence.push_back(entry.order);
        previous = entry.order;
    }
    return sequence;
}

void FixtureOrderEditor::selectOrder(bool next)
{
    if (m_table.empty())
        return;
    // As unsigned values, the unnumbered fixtures (-1) sort after all real numbers and form the
    // last stop of the round.
    std::set<quint32> numbers;
    for (const FixtureOrderEntry &entry : m_table)
        numbers.insert(quint32(entry.order));
    quint32 lo = 0xFFFFFFFFu, hi = 0;
    const bitvector selected = selectedFixtures();
    for (auto id = selected.find_first(); id != bitvector::npos; id = selected.find_next(id)) {
        const auto found = m_table.get<ByFixture>().find(quint32(id));
        if (found == m_table.get<ByFixture>().end())
            continue;
        lo = std::min(lo, quint32(found->order));
        hi = std::max(hi, quint32(found->order));
    }
    // True when no selected fixture is in the table, and also when one of them is unnumbered, as
    // its all-ones value is then the highest. The search starts from an end of the list in both
    // cases.
    const bool none = hi == 0 || hi == 0xFFFFFFFFu;
    quint32 target;
    if (next) {
        // Looks past the highest selected number and wraps to the first. With numbers 1, 3, 7, a
        // selection on 3 moves to 7 and one on 7 to 1.
        const auto above = none ? numbers.end() : numbers.upper_bound(hi);
        target = above == numbers.end() ? *numbers.begin() : *above;
    } else {
        // Looks below the lowest selected number and wraps to the last: with 1, 3, 7, a selection
        // on 3 moves to 1 and one on 1 to 7.
        const auto below = none ? numbers.begin() : numbers.lower_bound(lo);
        target = below == numbers.begin() ? *numbers.rbegin() : *std::prev(below);
    }
    if (LumekSelectionManager *manager = selection())
        manager->selectFixtures(fixturesWithOrder(int(target)), 5);
}

void FixtureOrderEditor::selectNextOrder()
{
    selectOrder(true);
}

void FixtureOrderEditor::selectPreviousOrder()
{
    selectOrder(false);
}
