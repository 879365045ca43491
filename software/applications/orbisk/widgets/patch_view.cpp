/*
 * Draws a universe's patch as a grid of channel cells and turns mouse, key and drag input into
 * patch commands. Mouse input goes to m_current: the selection handler, one of two fixture
 * painters or the record drag handler, switched by activatePainter() and the drag events. Painters
 * and drags keep a ghost, a bitset of the channels a drop would take, and commit by pushing a
 * command. The view refreshes its own state on PatchModel's signals. Channels count from 0
 * everywhere except in displayed texts, which add 1.
 */
#include "orbisk/widgets/patch_view.h"

#include "orbisk/appengine/dali_ballast_highlight_buffer.h"
#include "orbisk/appengine/dmx_channel_highlight_buffer.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/shell/drag_payloads.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lumek_style/lumek_style.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"
#include "tarnix_widgets/auto_scroll_controller.h"
#include "tarnix_widgets/dpi.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

// The size of the bitset published to the selection manager. Records whose fixture id is 2000 or
// more are left out of it.
constexpr quint32 FixtureCapacity = 2000;

int patchScaled(double length)
{
    return int(dpiScaled(length));
}

// Wraps the engine's parts in callables, so each part is looked up at the moment of use and not
// when the view is built. The lambdas hold the plain engine pointer, so the engine has to outlive
// the view. Only the patch model is fetched once.
PatchViewServices patchViewServicesOf(LumekAppEngine *engine)
{
    PatchViewServices s;
    s.engine = engine;
    s.patchModel = engine ? engine->patchModel() : nullptr;
    s.selection = [engine] { return engine->selectionManager(); };
    s.itemUnderMouse = [engine] { return engine->itemUnderMouse(); };
    s.fixturePainter = [engine] { return engine->fixturePainter(); };
    s.dmxHighlights = [engine] { return engine->dmxChannelHighlightBuffer(); };
    s.daliHighlights = [engine] { return engine->daliBallastHighlightBuffer(); };
    // Without an undo manager the command is destroyed unused and the result is false.
    s.push = [engine](std::unique_ptr<ArchiveCommand> command) {
        return engine->undoManager() && engine->undoManager()->push(std::move(command));
    };
    s.postToModeMachine = [engine](QEvent *event) {
        // Callers pass a newly allocated event and keep no pointer to it, so without a machine to
        // post to it is deleted here.
        if (engine->stateMachine())
            engine->stateMachine()->postEvent(event);
        else
            delete event;
    };
    s.libraryModel = [engine](const FixtureModelKey &key) -> const FixtureModel * {
        return engine->fixtureLibrary() ? engine->fixtureLibrary()->findModelData(key) : nullptr;
    };
    return s;
}

// The project's fixture model of the key; null without one.
Archive::ObjectPtr<FixtureModel> projectModel(const FixtureModelKey &key)
{
    if (!key.isValid())
        return Archive::ObjectPtr<FixtureModel>();
    const Archive::ObjectId id = UsageTracker::fixtureModelForKey(key.word());
    if (id == Archive::INVALID_OBJECT)
        return Archive::ObjectPtr<FixtureModel>();
    return Archive::getObject<FixtureModel>(id, 0);
}

bool hasAnyBit(const bitvector &bits, qint64 first, qint64 count)
{
    // The range is cut to the bitset at both ends: first -3 with count 5 tests only channels 0 and
    // 1. An empty range gives false.
    const qint64 last = std::min<qint64>(qint64(bits.size()), first + count);
    for (qint64 channel = std::max<qint64>(0, first); channel < last; ++channel)
        if (bits.test(size_t(channel)))
            return true;
    return false;
}

bool hasAnyFormat(const QMimeData *data, std::initializer_list<const char *> kinds)
{
    for (const char *kind : kinds)
        if (data->hasFormat(DragFormats::format(kind)))
            return true;
    return false;
}

} // namespace

// ---- Mouse handlers

void PatchView::AbstractMouseHandler::pressed(QMouseEvent *) {}

void PatchView::AbstractMouseHandler::released(QMouseEvent *) {}

void PatchView::SelectionHandler::pressed(QMouseEvent *event)
{
    // The click is applied before the button is looked at. A right press on an unselected record
    // therefore selects it first, and the menu's Unpatch then acts on that record. A press outside
    // the grid leaves the selection as it was.
    if (const std::optional<int> channel = m_view->channelAt(event->pos()))
        clickAt(*channel, event);
    if (event->button() == Qt::LeftButton) {
        m_pressPosition = event->pos();
    } else if (event->button() == Qt::RightButton) {
        QMenu menu(m_view);
        menu.addAction(m_view->m_selectAllAction);
        menu.addSeparator();
        menu.addAction(m_view->m_unpatchAction);
        menu.exec(event->globalPos());
    }
}

// Applies a press to the selection. With Shift it extends a range from the anchor; an unselected
// record is selected at once; a record already selected waits for the release, since the press may
// begin a drag of the whole selection; an empty cell clears everything unless Ctrl or Shift is
// held.
void PatchView::SelectionHandler::clickAt(int channel, QMouseEvent *event)
{
    PatchModel *model = m_view->patchModel();
    LumekSelectionManager *manager = m_view->m_services.selection ? m_view->m_services.selection() : nullptr;
    if (!model)
        return;
    // Held while the selection is changed and published, so that the view does not take its own
    // change for one made elsewhere; see onSelectionChanged(). The manager's lock needs its unlock
    // at the end, which is why the return for a missing model comes before it.
    ScopeLockable::Scope guard(m_lock);
    if (manager)
        manager->lock();
    // Modifiers count for the left button only. A right press with Ctrl or Shift held acts like a
    // plain one.
    const Qt::KeyboardModifiers modifiers =
        event->button() == Qt::LeftButton ? event->modifiers() : Qt::KeyboardModifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const auto record = model->recordAtChannel(channel);
    const auto end = model->records().end();
    if (record != end && shift) {
        if (m_anchor) {
            // The anchor is the start channel of the record last selected by a click, not a record
            // index. Without Ctrl the range replaces the selection, with Ctrl it is added to it.
            const qint32 anchor = *m_anchor;
            if (!ctrl) {
                for (const PatchModel::PatchRecord &r : model->records())
                    setRecordSelected(r, false);
            }
            auto walk = model->recordAtChannel(std::min(channel, anchor));
            if (walk == end)
                walk = record->startChannel <= anchor ? record : model->recordAtChannel(anchor);
            // The walk relies on the records being ordered by start channel. With records of 4
            // channels at 0, 4, 8 and 12, an anchor of 0 and a click on channel 9, it selects the
            // first three and stops at 12, the first start above 9.
            for (; walk != end && walk->startChannel <= std::max(channel, anchor); ++walk)
                setRecordSelected(*walk, true);
        } else {
            // Shift without an anchor has no range to span, so it adds this one record and makes
            // it the anchor for the next Shift click.
            setRecordSelected(*record, true);
            m_anchor = record->startChannel;
        }
    } else if (record != end && !isSelected(record->index)) {
        if (!ctrl)
            for (const PatchModel::PatchRecord &r : model->records())
                setRecordSelected(r, false);
        setRecordSelected(*record, true);
        m_anchor = record->startChannel;
    } else if (record != end) {
        // The second number is a set of bits read by commitPendingClick(): 4 clears the selection
        // first, 1 selects the record, and without 1 the record is deselected. A plain click thus
        // stores 5, only this record stays, and a Ctrl click stores 2, this record goes.
        if (event->button() == Qt::LeftButton)
            m_pendingClick = std::make_pair(channel, ctrl ? 2 : 5);
    } else if (!ctrl && !shift) {
        for (const PatchModel::PatchRecord &r : model->records())
            setRecordSelected(r, false);
    }
    updateUnpatchAction();
    publishSelection();
    if (manager)
        manager->unlock();
}

void PatchView::SelectionHandler::moved(const QPoint &point, Qt::MouseButtons buttons)
{
    PatchModel *model = m_view->patchModel();
    // Without the left button a move is only hovering: the fixture below the pointer is reported
    // to ItemUnderMouse, or INVALID_OBJECT between records. paintContents() reads it back to
    // outline that fixture's records.
    if (!(buttons & Qt::LeftButton)) {
        ItemUnderMouse *under =
            m_view->m_services.itemUnderMouse ? m_view->m_services.itemUnderMouse() : nullptr;
        if (!under || !model)
            return;
        const std::optional<int> channel = m_view->channelAt(point);
        const auto record = channel ? model->recordAtChannel(*channel) : model->records().end();
        under->setFixture(record == model->records().end() ? Archive::INVALID_OBJECT : record->fixtureId);
        return;
    }
    if (m_pressPosition &&
        (point - *m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        const QPoint press = *m_pressPosition;
        // Forgotten before the drag starts, because the drag runs its own event loop and a move
        // arriving meanwhile must not start a second one. The drag gets the place of the press and
        // not the present one, so the grab offset is that of the channel first taken hold of.
        m_pressPosition.reset();
        startDrag(press);
    }
}

void PatchView::SelectionHandler::released(QMouseEvent *)
{
    commitPendingClick();
    m_pressPosition.reset();
}

// Carries out the click that clickAt() put off, if no move with the left button has dropped it
// since. A click is put off only when there is a model, so the model is not checked again here.
void PatchView::SelectionHandler::commitPendingClick()
{
    if (!m_pendingClick)
        return;
    PatchModel *model = m_view->patchModel();
    LumekSelectionManager *manager = m_view->m_services.selection ? m_view->m_services.selection() : nullptr;
    ScopeLockable::Scope guard(m_lock);
    if (manager)
        manager->lock();
    const auto [channel, mode] = *m_pendingClick;
    // Mode 5 clears all records, selects the clicked one and anchors there. Mode 2 skips the
    // clearing, deselects the record and drops the anchor, so that a later Shift click does not
    // extend from a record no longer selected.
    if (mode & 4)
        for (const PatchModel::PatchRecord &r : model->records())
            setRecordSelected(r, false);
    const auto record = model->recordAtChannel(channel);
    if (record != model->records().end()) {
        if (mode & 1) {
            setRecordSelected(*record, true);
            m_anchor = record->startChannel;
        } else {
            setRecordSelected(*record, false);
            m_anchor.reset();
        }
    }
    m_pendingClick.reset();
    updateUnpatchAction();
    publishSelection();
    if (manager)
        manager->unlock();
}

void PatchView::SelectionHandler::endPending()
{
    m_pendingClick.reset();
    m_view->m_unpatchAction->setEnabled(false);
}

// Starts a drag of the selected records: one goes through the fixture painter, several go as a
// PatchRecordsMimeData payload.
void PatchView::SelectionHandler::startDrag(const QPoint &pressPoint)
{
    PatchModel *model = m_view->patchModel();
    const qint32 first = model->firstChannelOfRecords(m_selected);
    const std::optional<int> at = m_view->channelAt(pressPoint);
    // The grab offset is the distance from the first selected channel to the pressed one. With a
    // selection starting at channel 10 and a press on 13 it is 3; the drag handler subtracts it
    // again, so the records do not jump to put their start under the pointer.
    const int grab = at ? *at : first;
    const size_t count = m_selected.count();
    if (count == 1) {
        FixturePainter *painter =
            m_view->m_services.fixturePainter ? m_view->m_services.fixturePainter() : nullptr;
        if (painter)
            painter->startPatchRecordDrag(int(m_selected.find_first()), grab - first, m_view);
    } else if (count >= 2) {
        auto *payload =
            new PatchRecordsMimeData(quint32(m_selected.find_first()), Archive::INVALID_OBJECT, grab - first);
        payload->records = m_selected;
        m_view->m_services.startRecordsDrag(payload, m_view);
    }
}

// Sets or clears one record's bit together with its highlight. Clicks, ranges and selections from
// elsewhere all come through here, which keeps the bitset and the highlight buffer in step. A
// record already in the wanted state is left alone, so its highlight is not sent twice.
void PatchView::SelectionHandler::setRecordSelected(const PatchModel::PatchRecord &record, bool on)
{
    if (record.index < 0 || isSelected(record.index) == on)
        return;
    if (on) {
        // The bitset grows on demand: selecting index 7 in a set of 5 bits makes it 8 bits long.
        // Deselecting needs no growth, as only a set bit gets that far.
        if (m_selected.size() <= size_t(record.index))
            m_selected.resize(size_t(record.index) + 1);
        m_selected.set(size_t(record.index));
    } else {
        m_selected.reset(size_t(record.index));
    }
    const quint16 kind = m_view->m_universeKind;
    // A DALI record is highlighted by its start channel alone, while a DMX buffer gets the whole
    // record. Kind 0, which the view uses without a model, has no buffer.
    if (kind == UniverseKey::Dali) {
        if (DaliBallastHighlightBuffer *dali =
                m_view->m_services.daliHighlights ? m_view->m_services.daliHighlights() : nullptr)
            dali->setHighlighted(record.startChannel, on);
    } else if (kind != 0) {
        if (DmxChannelHighlightBuffer *dmx =
                m_view->m_services.dmxHighlights ? m_view->m_services.dmxHighlights() : nullptr)
            dmx->setChannels(record, on);
    }
}

void PatchView::SelectionHandler::setAllSelected(bool on)
{
    if (PatchModel *model = m_view->patchModel())
        for (const PatchModel::PatchRecord &record : model->records())
            setRecordSelected(record, on);
    // Neither selecting nor clearing everything leaves one record to extend from, so the next
    // Shift click sets a new anchor.
    m_anchor.reset();
    updateUnpatchAction();
    publishSelection();
}

// Translates the selected records into fixture ids and replaces the manager's fixture selection
// with them. A fixture with several selected records counts once.
void PatchView::SelectionHandler::publishSelection()
{
    LumekSelectionManager *manager = m_view->m_services.selection ? m_view->m_services.selection() : nullptr;
    PatchModel *model = m_view->patchModel();
    if (!manager || !model)
        return;
    ScopeLockable::Scope guard(m_lock);
    bitvector fixtures(FixtureCapacity);
    for (const PatchModel::PatchRecord &record : model->records())
        if (isSelected(record.index) && record.fixtureId < FixtureCapacity)
            fixtures.set(record.fixtureId);
    manager->selectFixtures(fixtures, SelectionManager::Replace);
}

// Selects or deselects all records of the given fixtures in this universe. It does not publish,
// because its callers pass on a selection that came from the manager in the first place.
void PatchView::SelectionHandler::setFixturesSelected(const bitvector &fixtures, bool on)
{
    if (PatchModel *model = m_view->patchModel())
        for (const PatchModel::PatchRecord &record : model->records())
            if (record.fixtureId < fixtures.size() && fixtures.test(record.fixtureId))
                setRecordSelected(record, on);
    updateUnpatchAction();
}

// Picks the buffer by the view's present universe kind. It has to run before m_universeKind
// changes, or the marks in the former kind's buffer would stay lit.
void PatchView::SelectionHandler::clearHighlights()
{
    const quint16 kind = m_view->m_universeKind;
    if (kind == UniverseKey::Dali) {
        if (DaliBallastHighlightBuffer *dali =
                m_view->m_services.daliHighlights ? m_view->m_services.daliHighlights() : nullptr)
            dali->clear();
    } else if (kind != 0) {
        if (DmxChannelHighlightBuffer *dmx =
                m_view->m_services.dmxHighlights ? m_view->m_services.dmxHighlights() : nullptr)
            dmx->clearChannels();
    }
}

// Makes the given patches the selection; the patch commands get it as a callback. The bitset is
// cleared directly and not record by record, so the highlights have to be cleared beside it.
void PatchView::SelectionHandler::selectPatches(const PatchRecordContainer &patches)
{
    m_selected.clear();
    clearHighlights();
    if (PatchModel *model = m_view->patchModel()) {
        for (const PatchRecordContainer::Entry &patch : patches) {
            if (patch.universeId != model->universeId())
                continue;
            const auto record = model->recordAtChannel(patch.address);
            // The address has to be the record's start. An address in the middle of another record
            // does not select that record.
            if (record != model->records().end() && record->startChannel == patch.address)
                setRecordSelected(*record, true);
        }
    }
    updateUnpatchAction();
    m_view->viewport()->update();
}

// Forgets the selection without touching highlights or the manager. onPatchChanged() clears the
// highlights itself before calling this.
void PatchView::SelectionHandler::empty()
{
    m_selected.clear();
    m_anchor.reset();
    m_pendingClick.reset();
}

void PatchView::SelectionHandler::updateUnpatchAction()
{
    m_view->m_unpatchAction->setEnabled(m_selected.any());
}

// ---- Painters

bool PatchView::AbstractPainter::fits() const
{
    // A footprint of 0 means that no channels are known for the painted fixtures, which never
    // fits. Otherwise the whole footprint has to fit into the universe once.
    return m_footprint != 0 && m_footprint <= quint32(std::max(0, m_view->m_geometry.channelCount));
}

void PatchView::AbstractPainter::hideGhost()
{
    m_ghostShown = false;
    m_ghost.reset();
}

// Gives the ghost one bit per channel of the universe. It has to follow every change of the
// channel count, since showGhost() cuts its range to this size.
void PatchView::AbstractPainter::resetGhost(int channels)
{
    m_ghost = bitvector(size_t(std::max(0, channels)));
    m_ghostShown = false;
}

// Marks the channels from first up to but not including end.
void PatchView::AbstractPainter::showGhost(quint32 first, quint32 end)
{
    m_ghost.reset();
    for (quint32 channel = first; channel < end && channel < m_ghost.size(); ++channel)
        m_ghost.set(channel);
    m_ghostShown = true;
}

// The footprint is read from the library's model and has to be set before refreshState(), whose
// fits() depends on it. A key without a library model keeps footprint 0 and so leaves the painter
// idle.
void PatchView::NewFixturePainter::setModelKey(const FixtureModelKey &key)
{
    m_key = key;
    m_footprint = 0;
    if (key.isValid()) {
        const FixtureModel *model =
            m_view->m_services.libraryModel ? m_view->m_services.libraryModel(key) : nullptr;
        if (model)
            m_footprint = quint32(std::max(0, model->channelCount(-1, true)));
        refreshState();
    } else {
        m_state = Idle;
        hideGhost();
    }
}

// Works out again whether the model can be painted on the present universe. onPatchChanged() calls
// it as well, because another universe may have another kind or fewer channels. A range being
// drawn falls back to plain hovering.
void PatchView::NewFixturePainter::refreshState()
{
    m_compatible = m_view->isFixtureModelCompatible(m_key);
    m_state = m_key.isValid() && m_compatible && fits() ? Hovering : Idle;
    if (m_state == Idle)
        hideGhost();
}

// Places the ghost for the pointer. While hovering it is one fixture wide and disappears outside
// the grid. While dragging it keeps its start and grows in whole fixtures, and a pointer outside
// the grid counts as being on its nearest edge.
void PatchView::NewFixturePainter::hoverAt(const QPoint &point)
{
    if (m_state != Hovering && m_state != Dragging)
        return;
    const Geometry &g = m_view->m_geometry;
    const bool dragging = m_state == Dragging;
    int x = point.x() + m_view->m_offset.x();
    int y = point.y() + m_view->m_offset.y();
    if (!dragging && (x < 0 || y < 0)) {
        hideGhost();
        return;
    }
    if (dragging) {
        y = std::clamp(y, 0, g.rows() * g.cellHeight - 1);
        x = std::clamp(x, 0, g.columns * g.cellWidth - 1);
    }
    if (x / g.cellWidth >= g.columns) {
        if (!dragging)
            hideGhost();
        return;
    }
    qint64 channel = x / g.cellWidth + qint64(g.columns) * (y / g.cellHeight);
    if (!dragging && channel >= g.channelCount) {
        hideGhost();
        return;
    }
    // The last row may be only partly filled, so a dragged pointer can be on a cell past the last
    // channel; it counts as the last one.
    channel = std::min<qint64>(channel, g.channelCount - 1);
    // The last start at which a whole fixture still fits. With 512 channels and a footprint of 10,
    // a pointer on channel 508 gives start 502.
    const qint64 s = std::min<qint64>(channel, qint64(g.channelCount) - m_footprint);
    quint32 length = m_footprint;
    if (!dragging) {
        m_start = quint32(std::max<qint64>(0, s));
    } else {
        // Rounds the range down to whole footprints. With start 20, footprint 10 and the pointer
        // on 37, o is 37 + 10 - 20 = 27 and the length 20, so two fixtures cover channels 20 to
        // 39. A pointer left of the start gives o = 10, which is one fixture.
        const qint64 o = std::max<qint64>(s, m_start) + m_footprint - m_start;
        length = quint32(o - (o % m_footprint));
    }
    m_end = m_start + length;
    showGhost(m_start, m_end);
}

void PatchView::NewFixturePainter::pressed(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A range can begin only where a ghost is shown, so a press outside the grid starts none.
        if (m_ghostShown && m_state == Hovering)
            m_state = Dragging;
    } else if (event->button() == Qt::RightButton) {
        if (m_view->m_services.postToModeMachine)
            m_view->m_services.postToModeMachine(new DeactivateFixturePainterEvent);
    }
}

void PatchView::NewFixturePainter::released(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        commit();
}

// Cancelled lasts until the button is released: hoverAt() ignores moves in this state, and
// commit() then pushes nothing and goes back to hovering.
void PatchView::NewFixturePainter::cancelRange()
{
    m_state = Cancelled;
    hideGhost();
}

PatchModel::Records PatchView::NewFixturePainter::ghostRecords() const
{
    PatchModel::Records records;
    // One record per fixture: a range from 20 to 40 with footprint 10 gives records at 20 and 30.
    // The test for footprint 0 keeps the loop from running without end.
    for (quint32 start = m_start; m_footprint != 0 && start < m_end; start += m_footprint) {
        records.emplace_back(m_footprint);
        records.back().startChannel = qint32(start);
    }
    return records;
}

void PatchView::NewFixturePainter::commit()
{
    PatchModel *model = m_view->patchModel();
    if (m_ghostShown && (m_state == Hovering || m_state == Dragging) && model && m_footprint != 0) {
        // The range is a whole multiple of the footprint, so nothing is lost in the division: 20
        // channels at footprint 10 make 2 fixtures.
        const quint64 count = (m_end - m_start) / m_footprint;
        // The patches already on the ghost's channels go into the command together with the new
        // ones. These are the records drawn with the conflict outline.
        const PatchRecordContainer displaced = model->patchesForChannels(m_ghost);
        SelectionHandler *selection = &m_view->m_selectionHandler;
        auto command = std::make_unique<CreateAndPatchFixturesCommand>(
            m_key, count, model->universeId(), m_start, displaced, m_view->m_services.engine,
            [selection](const PatchRecordContainer &added) { selection->selectPatches(added); });
        if (m_view->m_services.push)
            m_view->m_services.push(std::move(command));
    }
    if (m_ghostShown)
        hideGhost();
    // The painter stays ready, so the next click can place more of the same model. This is also
    // the way out of Cancelled.
    m_state = m_footprint != 0 && m_compatible ? Hovering : Idle;
}

// Adds up the channels of all given fixtures, as they are placed in one block. One fixture without
// a model, or with a model that does not suit the universe, makes the whole set unusable; the
// footprint may then cover only part of the list. State 1 means ready to place, 0 not.
void PatchView::ExistingFixturePainter::setFixtures(const std::vector<Archive::ObjectId> &fixtures)
{
    m_fixtures = fixtures;
    m_footprint = 0;
    m_compatible = !fixtures.empty();
    for (const Archive::ObjectId id : m_fixtures) {
        const Archive::ObjectPtr<Fixture> fixture = Archive::getObject<Fixture>(id, 0);
        const Archive::ObjectPtr<FixtureModel> model =
            fixture.isValid() ? Archive::getObject<FixtureModel>(fixture->fixtureModelId(), 0)
                              : Archive::ObjectPtr<FixtureModel>();
        if (!model.isValid()) {
            m_compatible = false;
            break;
        }
        m_footprint += quint32(std::max(0, model->channelCount(-1, true)));
        if (m_compatible && !m_view->isFixtureModelCompatible(model->spec.key))
            m_compatible = false;
    }
    if (m_fixtures.empty())
        hideGhost();
    m_state = m_compatible && fits() ? 1 : 0;
    if (m_state == 0)
        hideGhost();
}

void PatchView::ExistingFixturePainter::hoverAt(const QPoint &point)
{
    if (m_state != 1)
        return;
    const std::optional<int> channel = m_view->channelAt(point);
    if (!channel) {
        hideGhost();
        return;
    }
    // The block is moved left until it fits: 24 channels with the pointer on 500 of 512 start at
    // 488.
    m_start = quint32(std::max<qint64>(
        0, std::min<qint64>(*channel, qint64(m_view->m_geometry.channelCount) - m_footprint)));
    showGhost(m_start, m_start + m_footprint);
}

// Lays the fixtures end to end from m_start, with one record per patch group. A fixture with
// groups of 8 and 4 channels at start 0 gives records at 0 and 8. Fixtures that no longer exist,
// or have no model, take no channels.
PatchModel::Records PatchView::ExistingFixturePainter::ghostRecords() const
{
    PatchModel::Records records;
    qint32 channel = qint32(m_start);
    for (const Archive::ObjectId id : m_fixtures) {
        const Archive::ObjectPtr<Fixture> fixture = Archive::getObject<Fixture>(id, 0);
        if (!fixture.isValid())
            continue;
        const Archive::ObjectPtr<FixtureModel> model =
            Archive::getObject<FixtureModel>(fixture->fixtureModelId(), 0);
        if (!model.isValid())
            continue;
        for (const auto &point : model->patchGroups()) {
            records.emplace_back(quint32(std::max(0, model->channelCount(point.first, true))));
            records.back().startChannel = channel;
            channel += qint32(records.back().channelCount);
        }
    }
    return records;
}

// Walks fixtures and patch groups in the same way as ghostRecords(), so that patches land where
// the ghost showed them. A change to one walk has to be made in the other. It uses the start set
// by the last hoverAt(), so the caller first checks that a ghost is shown.
void PatchView::ExistingFixturePainter::commit()
{
    PatchModel *model = m_view->patchModel();
    if (!model)
        return;
    const PatchRecordContainer displaced = model->patchesForChannels(m_ghost);
    PatchRecordContainer added;
    quint32 channel = m_start;
    for (const Archive::ObjectId id : m_fixtures) {
        const Archive::ObjectPtr<Fixture> fixture = Archive::getObject<Fixture>(id, 0);
        if (!fixture.isValid())
            continue;
        const Archive::ObjectPtr<FixtureModel> fixtureModel =
            Archive::getObject<FixtureModel>(fixture->fixtureModelId(), 0);
        if (!fixtureModel.isValid())
            continue;
        for (const auto &point : fixtureModel->patchGroups()) {
            added.patchFixture(id, point.first, model->universeId(), channel);
            channel += quint32(std::max(0, fixtureModel->channelCount(point.first, true)));
        }
    }
    SelectionHandler *selection = &m_view->m_selectionHandler;
    auto command = std::make_unique<PatchFixturesCommand>(
        added, displaced, m_view->m_services.engine,
        [selection](const PatchRecordContainer &patches) { selection->selectPatches(patches); });
    if (m_view->m_services.push)
        m_view->m_services.push(std::move(command));
}

// Takes the dragged record indexes and measures the stretch they cover, gaps included. Records of
// 4 channels at 10 and of 6 channels at 20 give first 10 and span 16, as the second one ends
// before 26.
void PatchView::PatchRecordDragHandler::begin(const bitvector &records, int grabOffset)
{
    m_records = records;
    m_grabOffset = grabOffset;
    quint32 first = 0xFFFFFFFFu;
    quint32 highest = 0;
    if (PatchModel *model = m_view->patchModel()) {
        for (const PatchModel::PatchRecord &record : model->records()) {
            if (!isDragged(record.index))
                continue;
            first = std::min(first, quint32(record.startChannel));
            highest = std::max(highest, quint32(record.startChannel) + record.channelCount);
        }
    }
    // No dragged record exists: nothing lands anywhere.
    m_first = first == 0xFFFFFFFFu ? 0 : first;
    m_span = highest > m_first ? highest - m_first : 0;
}

// Shifts all dragged records by one common offset, which keeps their distances. Away from the grid
// the last ghost stays.
void PatchView::PatchRecordDragHandler::moved(const QPoint &point, Qt::MouseButtons)
{
    const std::optional<int> channel = m_view->channelAt(point);
    PatchModel *model = m_view->patchModel();
    if (!channel || !model)
        return;
    const qint64 target = std::max<qint64>(0, qint64(*channel) - m_grabOffset);
    // The whole span has to stay inside the universe. With first 10, span 16, grab offset 3 and
    // the pointer on 500 of 512, the target 497 is lowered to 496, and the offset becomes 486.
    m_offset = qint32(std::min<qint64>(target, qint64(m_view->m_geometry.channelCount) - m_span) - m_first);
    m_ghost.reset();
    // Only the records' own channels are marked, not the gaps between them, so another record that
    // lies in a gap is not displaced.
    for (const PatchModel::PatchRecord &record : model->records()) {
        if (!isDragged(record.index))
            continue;
        const qint64 from = qint64(record.startChannel) + m_offset;
        for (qint64 c = std::max<qint64>(0, from);
             c < from + record.channelCount && c < qint64(m_ghost.size()); ++c)
            m_ghost.set(size_t(c));
    }
}

// Copies of the dragged records at their new starts. Names, colours and indexes stay, so they are
// drawn like the originals.
PatchModel::Records PatchView::PatchRecordDragHandler::ghostRecords() const
{
    PatchModel::Records records;
    if (PatchModel *model = m_view->patchModel()) {
        for (const PatchModel::PatchRecord &record : model->records()) {
            if (!isDragged(record.index))
                continue;
            records.push_back(record);
            records.back().startChannel += m_offset;
        }
    }
    return records;
}

PatchRecordContainer PatchView::PatchRecordDragHandler::shiftedPatches() const
{
    PatchRecordContainer shifted;
    PatchModel *model = m_view->patchModel();
    for (const PatchModel::PatchRecord &record : model->records()) {
        const qint64 start = qint64(record.startChannel) + m_offset;
        if (isDragged(record.index) && start >= 0)
            shifted.patchFixture(record.fixtureId, record.patchPoint, model->universeId(), quint32(start));
    }
    return shifted;
}

void PatchView::PatchRecordDragHandler::commit()
{
    PatchModel *model = m_view->patchModel();
    // An empty ghost means that the pointer never reached a channel during this drag, so there is
    // no place to drop on and nothing is pushed.
    if (model && m_records.any() && m_ghost.any()) {
        if (m_dropAction == Qt::MoveAction) {
            move();
        } else if (m_dropAction == Qt::CopyAction) {
            // A copy takes away only what lies on the target channels. The dragged records' own
            // patches are not collected for removal, as move() does.
            SelectionHandler *selection = &m_view->m_selectionHandler;
            auto command = std::make_unique<PatchFixturesCommand>(
                shiftedPatches(), model->patchesForChannels(m_ghost), m_view->m_services.engine,
                [selection](const PatchRecordContainer &patches) { selection->selectPatches(patches); });
            if (m_view->m_services.push)
                m_view->m_services.push(std::move(command));
        }
    }
    m_records.clear();
    m_first = 0;
    m_grabOffset = 0;
    m_offset = 0;
    m_ghost.reset();
    m_dropAction = Qt::MoveAction;
}

// Pushes a single command which removes the dragged patches and those on the target channels and
// adds the shifted ones, so that one undo step covers the whole move.
void PatchView::PatchRecordDragHandler::move()
{
    PatchModel *model = m_view->patchModel();
    PatchRecordContainer removed = model->patchesForRecords(m_records);
    for (const PatchRecordContainer::Entry &patch : model->patchesForChannels(m_ghost))
        removed.insertRecord(removed.end(), patch);
    SelectionHandler *selection = &m_view->m_selectionHandler;
    auto command = std::make_unique<PatchFixturesCommand>(
        shiftedPatches(), removed, m_view->m_services.engine,
        [selection](const PatchRecordContainer &patches) { selection->selectPatches(patches); });
    if (m_view->m_services.push)
        m_view->m_services.push(std::move(command));
}

// Forgets the drag and gives the ghost one bit per channel. dragEnterEvent() calls it before
// begin(), because moved() can mark only channels within the ghost's size.
void PatchView::PatchRecordDragHandler::reset(int channels)
{
    m_records.clear();
    m_first = 0;
    m_span = 0;
    m_grabOffset = 0;
    m_offset = 0;
    m_ghost = bitvector(size_t(std::max(0, channels)));
    m_dropAction = Qt::MoveAction;
}

// ---- The view

PatchView::PatchView(LumekAppEngine *engine, QWidget *parent) : PatchView(patchViewServicesOf(engine), parent)
{}

PatchView::PatchView(const PatchViewServices &services, QWidget *parent)
    : TranslatableWidget(parent), m_services(services), m_selectAllAction(new QAction(this)),
      m_unpatchAction(new QAction(this)), m_autoScroll(new Tarnix::AutoScrollController(this, this)),
      m_selectionHandler(this), m_newPainter(this), m_existingPainter(this), m_dragHandler(this),
      m_current(&m_selectionHandler)
{
    // The default for callers that give no drag service of their own. exec() returns when the drag
    // has ended, so its enter, move and drop events reach the view while startDrag() is still
    // running.
    if (!m_services.startRecordsDrag)
        m_services.startRecordsDrag = [](QMimeData *payload, QObject *source) {
            QDrag drag(source);
            drag.setMimeData(payload);
            drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        };
    m_geometry.cellHeight = patchScaled(Geometry::BaseCellSize);
    // Cells are four wide to three high: a height of 48 gives a width of 64.
    m_geometry.cellWidth = 4 * m_geometry.cellHeight / 3;
    m_selectAllAction->setEnabled(false);
    m_unpatchAction->setEnabled(false);
    m_dragHandler.reset(m_geometry.channelCount);
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::WheelFocus);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    setMouseTracking(true);
    // Mouse events arrive through the viewport, so it needs tracking as well; without it no moves
    // would come while no button is down, and neither hovering nor ghosts would work.
    viewport()->setMouseTracking(true);
    refreshStyle();
    relayout();

    connect(m_selectAllAction, &QAction::triggered, this, [this] {
        m_selectionHandler.setAllSelected(true);
        viewport()->update();
    });
    connect(m_unpatchAction, &QAction::triggered, this, &PatchView::unpatchSelected);
    if (FixturePainter *painter = m_services.fixturePainter ? m_services.fixturePainter() : nullptr)
        connect(painter, &FixturePainter::policyChanged, this, &PatchView::setupPainter);
    if (PatchModel *model = m_services.patchModel) {
        connect(model, &PatchModel::universeAboutToChange, this, &PatchView::onUniverseAboutToChange);
        connect(model, &PatchModel::patchChanged, this, &PatchView::onPatchChanged);
        connect(model, &PatchModel::universeChanged, this, &PatchView::onUniverseChanged);
        // A universe set before the view existed sends its signals no more, so the slots are run
        // by hand. Their order matters: the first holds back the selection that the second would
        // otherwise take over before the third has set the universe kind.
        if (model->universeId() != Archive::INVALID_OBJECT) {
            onUniverseAboutToChange();
            onPatchChanged();
            onUniverseChanged();
        }
    }
    // The viewport is the context object, so the connection ends with it.
    if (ItemUnderMouse *under = m_services.itemUnderMouse ? m_services.itemUnderMouse() : nullptr)
        connect(under, &ItemUnderMouse::changed, viewport(), [this] { viewport()->update(); });
}

PatchView::~PatchView() = default;

QSize PatchView::minimumSizeHint() const
{
    return QSize(4 * m_geometry.cellWidth, 4 * m_geometry.cellHeight);
}

void PatchView::retranslateUi()
{
    setActionTexts(m_selectAllAction, tr("Select all"), tr("Selected all of the patch"));
    setActionTexts(m_unpatchAction, tr("Unpatch"), tr("Unpatch the selected fixtures"));
}

// Maps a viewport position to a channel, or to nothing outside the grid. With 8 columns of cells
// 64 by 48 and no scrolling, the point (130, 50) is in column 2 of row 1, which is channel 10.
std::optional<int> PatchView::channelAt(const QPoint &p) const
{
    const int x = p.x() + m_offset.x();
    const int y = p.y() + m_offset.y();
    const Geometry &g = m_geometry;
    // Negative positions are refused before the division, which rounds towards zero and would put
    // -5 into column 0.
    if (x < 0 || y < 0 || g.cellWidth <= 0 || g.cellHeight <= 0 || x / g.cellWidth >= g.columns)
        return std::nullopt;
    const qint64 channel = x / g.cellWidth + qint64(g.columns) * (y / g.cellHeight);
    if (channel >= g.channelCount)
        return std::nullopt;
    return int(std::min<qint64>(channel, g.channelCount - 1));
}

bool PatchView::isFixtureModelCompatible(const FixtureModelKey &key) const
{
    const Archive::ObjectPtr<FixtureModel> model = projectModel(key);
    // A key the project has no model for cannot be read, so it is not painted.
    if (!model.isValid())
        return false;
    const quint16 kind = m_services.patchModel ? m_services.patchModel->universeKind() : 0;
    // DALI models go on DALI universes only, and all others on any other kind. Kind 0 takes
    // neither.
    if (model->spec.modelClass == FixtureModel::Dali)
        return kind == UniverseKey::Dali;
    return kind != 0 && kind != UniverseKey::Dali;
}

void PatchView::relayout()
{
    // A viewport narrower than one cell still shows one column, so nothing
    // below divides by zero.
    const int columns = std::max(1, viewport()->width() / std::max(1, m_geometry.cellWidth));
    if (columns == m_geometry.columns && m_geometry.contentSize.isValid()) {
        // The same cells in a viewport of another height: only how far it
        // scrolls changes.
        updateScrollRanges();
        return;
    }
    // Another column count makes records wrap at other channels, so everything laid out on the
    // grid is renewed below. The columns are set first, as the number of rows follows from them.
    m_geometry.columns = columns;
    m_geometry.contentSize = QSize(columns * m_geometry.cellWidth, m_geometry.rows() * m_geometry.cellHeight);
    updateScrollGeometry();
}

// Renews what depends on the grid's shape or channel count: scrolling, the ghosts' sizes and the
// caches kept per channel. It also ends a drag's state and hides the ghosts. The background is
// only marked, and is drawn again at the next paint.
void PatchView::updateScrollGeometry()
{
    const int margin = patchScaled(16);
    m_autoScroll->setMargins(margin, margin, margin, margin);
    m_autoScroll->setSteps(m_geometry.cellHeight, m_geometry.cellHeight);
    m_autoScroll->setInterval(100);
    updateScrollRanges();
    m_newPainter.resetGhost(m_geometry.channelCount);
    m_existingPainter.resetGhost(m_geometry.channelCount);
    m_dragHandler.reset(m_geometry.channelCount);
    m_devicePixelRatio = devicePixelRatioF();
    m_backgroundStale = true;
    resetRenderCaches();
}

// Each bar covers what does not fit: content 1200 high in a viewport of 800 scrolls from 0 to 400.
// If a range shrinks below the present value, the bar lowers its value, and scrollContentsBy()
// brings m_offset along.
void PatchView::updateScrollRanges()
{
    const QSize port = viewport()->size();
    horizontalScrollBar()->setSingleStep(m_geometry.cellWidth);
    horizontalScrollBar()->setPageStep(port.width());
    horizontalScrollBar()->setRange(0, std::max(0, m_geometry.contentSize.width() - port.width()));
    verticalScrollBar()->setSingleStep(m_geometry.cellHeight);
    verticalScrollBar()->setPageStep(port.height());
    verticalScrollBar()->setRange(0, std::max(0, m_geometry.contentSize.height() - port.height()));
}

void PatchView::refreshStyle()
{
    m_unpatchAction->setIcon(themeIcon(QStringLiteral("delete")));
    // Painting uses this copy of the palette, so it has to be taken again after each style change.
    // The background was drawn with the old colours and is marked for a new drawing.
    m_renderPalette = palette();
    const LumekStyle::Palette &colours = LumekStyle::installedPalette();
    m_conflictPen = QPen(colours.colour(LumekStyle::Negative));
    m_hoverPen = QPen(colours.colour(LumekStyle::Positive));
    m_backgroundStale = true;
    QFont font;
    font.setPointSizeF(7.95);
    setFont(font);
}

void PatchView::buildBackground()
{
    const QSize size = m_geometry.contentSize.isValid() ? m_geometry.contentSize : QSize();
    // The pixmap has device pixels while the drawing below uses logical ones; the ratio set on it
    // converts between the two and keeps the grid sharp on dense screens.
    m_background = QPixmap(size * m_devicePixelRatio);
    m_background.setDevicePixelRatio(m_devicePixelRatio);
    m_background.fill(Qt::transparent);
    if (size.isEmpty())
        return;
    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const int m = patchScaled(6);
    const int r = patchScaled(4);
    const Geometry &g = m_geometry;
    // i is the channel of the cell. The last row may have fewer channels than columns, and the
    // break leaves its remaining cells blank. Channel 0 is labelled 1.
    for (int row = 0, i = 0; row < g.rows(); ++row) {
        for (int column = 0; column < g.columns; ++column, ++i) {
            if (i >= g.channelCount)
                break;
            const QRect cell(column * g.cellWidth + m, row * g.cellHeight + m, g.cellWidth - 2 * m,
                             g.cellHeight - 2 * m);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_renderPalette.brush(QPalette::Current, QPalette::AlternateBase));
            painter.drawRoundedRect(cell, r, r);
            painter.setPen(m_renderPalette.color(QPalette::WindowText));
            painter.drawText(cell, Qt::AlignCenter, QString::number(i + 1));
        }
    }
}

// Each cache has one slot per channel, used by the segment that starts there; an empty path or
// text means not built yet. The slot knows nothing of the segment's length or name, so the caches
// have to be emptied whenever records or columns change.
void PatchView::resetRenderCaches()
{
    const size_t channels = size_t(std::max(0, m_geometry.channelCount));
    m_outlines.assign(channels, QPainterPath());
    m_bodies.assign(channels, QPainterPath());
    m_texts.assign(channels, std::nullopt);
}

void PatchView::setupPainter()
{
    FixturePainter *painter = m_services.fixturePainter ? m_services.fixturePainter() : nullptr;
    activatePainter(painter ? painter->paintedModelKey() : nullptr,
                    painter ? painter->paintedFixtureIds() : nullptr);
}

// Chooses who gets the mouse. A model key takes precedence over fixtures, and with neither the
// selection handler takes over again. m_preview is the painter whose ghost is drawn, or null while
// selecting.
void PatchView::activatePainter(const FixtureModelKey *key, const std::vector<Archive::ObjectId> *fixtures)
{
    if (key) {
        m_newPainter.setModelKey(*key);
        m_current = m_preview = &m_newPainter;
    } else if (fixtures) {
        m_existingPainter.setFixtures(*fixtures);
        m_current = m_preview = &m_existingPainter;
    } else {
        // Both painters are emptied, which also hides any ghost one of them still shows.
        m_newPainter.setModelKey(FixtureModelKey());
        m_existingPainter.setFixtures({});
        m_current = &m_selectionHandler;
        m_preview = nullptr;
    }
    viewport()->update();
}

// False while the active painter cannot place its fixtures on this universe. paintContents() then
// draws grid and records dimmed.
bool PatchView::previewUsable() const
{
    return !m_preview || (m_preview->isCompatible() && m_preview->fits());
}

void PatchView::clearGhosts()
{
    m_newPainter.hideGhost();
    m_existingPainter.hideGhost();
    viewport()->update();
}

void PatchView::resetDragHandler()
{
    // Without a records drag nothing may change here: onPatchChanged() calls this every time, and
    // an active painter would otherwise lose the mouse to the selection handler.
    if (m_current != &m_dragHandler)
        return;
    m_dragHandler.reset(m_geometry.channelCount);
    m_dragShown = false;
    m_current = &m_selectionHandler;
}

void PatchView::unpatchSelected()
{
    PatchModel *model = m_services.patchModel;
    if (!model)
        return;
    const PatchRecordContainer patches = model->patchesForRecords(m_selectionHandler.selected());
    // With nothing selected no command is pushed, so the undo history gets no empty step.
    if (!patches.empty() && m_services.push)
        m_services.push(std::make_unique<UnpatchFixturesCommand>(patches, m_services.engine));
}

void PatchView::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    // Changes published by the selection handler itself come back here and are already applied.
    if (m_selectionHandler.isEchoGuarded())
        return;
    const auto fixtures = [](const IdChangeSet &set) -> const bitvector * {
        const auto found = set.sets().find(Fixture::ARRAY_ID);
        return found == set.sets().end() ? nullptr : &found->second;
    };
    const bitvector *gone = fixtures(deselected);
    const bitvector *come = fixtures(selected);
    // Deselecting goes first, so a fixture named in both sets ends up selected.
    if (gone)
        m_selectionHandler.setFixturesSelected(*gone, false);
    if (come)
        m_selectionHandler.setFixturesSelected(*come, true);
    if (gone || come)
        viewport()->update();
}

void PatchView::onUniverseAboutToChange()
{
    // Stays set until onUniverseChanged(). Meanwhile onPatchChanged() does not take over the
    // selection from elsewhere, as the universe kind is still the old one.
    m_universeChanging = true;
    m_selectionHandler.empty();
}

void PatchView::selectFixturesSelectedElsewhere()
{
    if (LumekSelectionManager *manager = m_services.selection ? m_services.selection() : nullptr)
        m_selectionHandler.setFixturesSelected(manager->selection(Fixture::ARRAY_ID), true);
}

void PatchView::syncChannelCount()
{
    PatchModel *model = m_services.patchModel;
    const int channels = model ? model->channelCount() : 0;
    // An unchanged count leaves the scroll position, ghosts and drawn background alone, so an
    // ordinary patch change does not redraw the grid.
    if (channels == m_geometry.channelCount)
        return;
    m_geometry.channelCount = channels;
    m_geometry.contentSize =
        QSize(m_geometry.columns * m_geometry.cellWidth, m_geometry.rows() * m_geometry.cellHeight);
    updateScrollGeometry();
}

void PatchView::onUniverseChanged()
{
    // Dropping a universe without records sends no patch change, yet the
    // grid must not stay that universe's.
    syncChannelCount();
    // The kind has to be set before the fixtures are selected, because setRecordSelected() chooses
    // the highlight buffer by it.
    m_universeKind = m_services.patchModel ? m_services.patchModel->universeKind() : 0;
    m_universeChanging = false;
    selectFixturesSelectedElsewhere();
}

void PatchView::onPatchChanged()
{
    // A drag in progress holds record indexes, which may stand for other records after the change,
    // so it is dropped first.
    resetDragHandler();
    PatchModel *model = m_services.patchModel;
    syncChannelCount();
    // Comes after the channel count is synchronised, as whether the model fits depends on it.
    m_newPainter.refreshState();
    // The highlights of the records that were selected go with them.
    {
        const quint16 kind = m_universeKind;
        if (kind == UniverseKey::Dali) {
            if (DaliBallastHighlightBuffer *dali =
                    m_services.daliHighlights ? m_services.daliHighlights() : nullptr)
                dali->clear();
        } else if (kind != 0) {
            if (DmxChannelHighlightBuffer *dmx =
                    m_services.dmxHighlights ? m_services.dmxHighlights() : nullptr)
                dmx->clearChannels();
        }
    }
    m_selectionHandler.empty();
    m_unpatchAction->setEnabled(false);
    // New records, not a new selection: a fixture still selected elsewhere
    // (renamed, moved on the plan, its patch undone) stays selected and lit
    // here. While the universe is replaced, its change does this once the
    // new kind is known.
    if (!m_universeChanging)
        selectFixturesSelectedElsewhere();
    // A record with the same start may now have another length or name, which its cache slot could
    // not tell.
    resetRenderCaches();
    m_selectAllAction->setEnabled(model && !model->records().empty());
    viewport()->update();
}

bool PatchView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::SelectAll) || key->key() == Qt::Key_Backspace ||
            key->key() == Qt::Key_Delete) {
            // Accepting the override makes these keys arrive as ordinary key presses in
            // keyPressEvent() instead of triggering a shortcut of the window.
            event->accept();
            return true;
        }
    }
    return TranslatableWidget::event(event);
}

void PatchView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        refreshStyle();
    TranslatableWidget::changeEvent(event);
}

bool PatchView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Leave:
        // Once the pointer has left, neither a ghost nor a hovered fixture may remain, as no
        // further move would remove them.
        clearGhosts();
        if (ItemUnderMouse *under = m_services.itemUnderMouse ? m_services.itemUnderMouse() : nullptr)
            under->clear();
        break;
    case QEvent::Resize:
        relayout();
        break;
    case QEvent::ToolTip:
        showRecordToolTip(static_cast<QHelpEvent *>(event));
        // The event counts as handled even when there was no record to describe.
        return true;
    default:
        break;
    }
    return TranslatableWidget::viewportEvent(event);
}

void PatchView::keyPressEvent(QKeyEvent *event)
{
    // Ignored by default, so keys not used here go on to the parent widget. Escape is one of these
    // unless a range is being drawn.
    event->ignore();
    if (event->matches(QKeySequence::SelectAll)) {
        m_selectionHandler.setAllSelected(true);
        viewport()->update();
        event->accept();
    } else if (event->key() == Qt::Key_Escape) {
        if (m_current == &m_newPainter && m_newPainter.state() == NewFixturePainter::Dragging) {
            m_newPainter.cancelRange();
            viewport()->update();
            event->accept();
        }
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        unpatchSelected();
        event->accept();
    }
}

void PatchView::mousePressEvent(QMouseEvent *event)
{
    m_current->pressed(event);
    viewport()->update();
}

void PatchView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        if (m_autoScroll->isInScrollMargin(event->pos()))
            m_autoScroll->scroll(Tarnix::AutoScrollController::Horizontal |
                                 Tarnix::AutoScrollController::Vertical);
        // Any move with the left button down cancels the click put off at the press. Dragging
        // several selected records therefore does not reduce the selection to one on release.
        m_selectionHandler.dropPendingClick();
    }
    m_current->moved(event->pos(), event->buttons());
    viewport()->update();
}

void PatchView::mouseReleaseEvent(QMouseEvent *event)
{
    m_autoScroll->stopScrolling(Tarnix::AutoScrollController::Horizontal |
                                Tarnix::AutoScrollController::Vertical);
    m_current->released(event);
    viewport()->update();
}

void PatchView::scrollContentsBy(int dx, int dy)
{
    // The deltas tell how the content moves: scrolling down by 40 passes dy -40, and the offset
    // grows by 40.
    m_offset -= QPoint(dx, dy);
    // Scrolling puts another channel under a resting pointer without any mouse event, so painters
    // and drags are told to place their ghosts again.
    if (m_current != &m_selectionHandler)
        m_current->moved(viewport()->mapFromGlobal(QCursor::pos()), QApplication::mouseButtons());
    viewport()->update();
}

void PatchView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    paintContents(painter);
}

// Paints from back to front: grid, records, the painter's ghost, then the dragged records at their
// new place, so ghosts lie above what they would replace.
void PatchView::paintContents(QPainter &painter)
{
    painter.fillRect(viewport()->rect(), m_renderPalette.color(QPalette::Window));
    painter.setRenderHint(QPainter::Antialiasing);
    const bool usable = previewUsable();
    painter.setOpacity(usable ? 1.0 : 0.5);
    // Built when first painted: a view that is never shown (most starts)
    // draws no grid, and one shown draws it once, at its final size.
    if (m_backgroundStale) {
        buildBackground();
        m_backgroundStale = false;
    }
    // The pixmap holds the whole content, so it is shifted by the scroll offset; the records get
    // the same shift from translate() below.
    painter.drawPixmap(-m_offset, m_background);
    painter.setOpacity(1.0);
    PatchModel *model = m_services.patchModel;
    if (!model)
        return;
    painter.save();
    painter.translate(-m_offset);
    painter.setFont(font());
    const quint32 dim = usable ? 0u : quint32(Dimmed);
    ItemUnderMouse *under = m_services.itemUnderMouse ? m_services.itemUnderMouse() : nullptr;
    const Archive::ObjectId hovered = under ? under->fixtureId() : Archive::INVALID_OBJECT;
    for (const PatchModel::PatchRecord &record : model->records()) {
        quint32 flags = dim;
        if (m_dragShown && m_dragHandler.isDragged(record.index)) {
            flags |= Dragged;
            // A move fades the originals, as they will leave their place, and a copy keeps them
            // solid. The action follows the Ctrl key during the drag.
            if (m_dragHandler.dropAction() == Qt::MoveAction)
                flags |= Faded;
        } else if (hovered != Archive::INVALID_OBJECT && record.fixtureId == hovered) {
            flags |= Hovered;
        }
        drawRecord(painter, record, flags);
    }
    if (m_preview && m_preview->isGhostShown())
        for (const PatchModel::PatchRecord &ghost : m_preview->ghostRecords())
            drawRecord(painter, ghost, Ghost);
    if (m_dragShown)
        for (const PatchModel::PatchRecord &ghost : m_dragHandler.ghostRecords())
            drawRecord(painter, ghost, DragGhost);
    painter.restore();
}

void PatchView::drawRecord(QPainter &painter, const PatchModel::PatchRecord &record, quint32 flags)
{
    // Marks records that a ghost overlaps, since they would be displaced. Ghosts themselves are
    // not tested, nor are dragged records that move away; a record being copied stays, so it can
    // be overlapped by its own copy.
    if (!(flags & (Ghost | DragGhost)) &&
        !((flags & Dragged) && m_dragHandler.dropAction() != Qt::CopyAction)) {
        const bool painterCovers = m_preview && m_preview->isGhostShown() &&
                                   hasAnyBit(m_preview->ghost(), record.startChannel, record.channelCount);
        const bool dragCovers =
            m_dragShown && hasAnyBit(m_dragHandler.ghost(), record.startChannel, record.channelCount);
        if (painterCovers || dragCovers)
            flags |= Conflict;
    }
    // While a drag is shown the selected look passes from the originals to their ghosts.
    if ((m_selectionHandler.isSelected(record.index) && !(flags & Dragged)) || (flags & DragGhost))
        flags |= Selected;
    const QColor colour = record.colour.isValid() ? LumekStyle::resolveColour(record.colour) : QColor();
    const QString text = record.displayText();
    const Geometry &g = m_geometry;
    qint64 c = record.startChannel;
    qint64 left = record.channelCount;
    bool first = true;
    // Splits the record at the row ends. With 8 columns, 12 channels from channel 6 become
    // segments of 2, 8 and 2 channels starting at 6, 8 and 16. Only the first has the rounded left
    // end and the text, only the last the rounded right end. Anything past the last channel is not
    // drawn.
    while (left > 0 && g.columns > 0) {
        if (c < 0 || c >= g.channelCount)
            break;
        const qint64 n = std::min<qint64>(g.columns - c % g.columns, left);
        const int column = int(c % g.columns);
        const int row = int(c / g.columns);
        const QRect rect(column * g.cellWidth, row * g.cellHeight, int(n) * g.cellWidth, g.cellHeight);
        quint32 segmentFlags = flags;
        if (first)
            segmentFlags |= FirstSegment;
        if (n == left)
            segmentFlags |= LastSegment;
        drawSegment(painter, rect, int(c), colour, text, segmentFlags);
        c += n;
        left -= n;
        first = false;
    }
}

void PatchView::drawSegment(QPainter &painter, const QRect &rect, int firstChannel, const QColor &colour,
                            const QString &text, quint32 flags)
{
    // A painter's ghost is a plain translucent shape without address, name or colour, and uses no
    // cache.
    if (flags & Ghost) {
        painter.setOpacity(0.75);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_renderPalette.brush(QPalette::Current, QPalette::WindowText));
        painter.drawPath(segmentPath(rect, 4, true, flags));
        painter.setOpacity(1.0);
        return;
    }
    // Caches hold the records' own segments; ghosts of a drag sit elsewhere.
    const bool cached = !(flags & DragGhost) && firstChannel >= 0 && size_t(firstChannel) < m_bodies.size();
    // The outline is drawn under the body. It has inset 0 against the body's 4, so it shows as a
    // frame around it. A conflict takes precedence over hovering.
    if (flags & (Conflict | Hovered)) {
        painter.setPen((flags & Conflict) ? m_conflictPen : m_hoverPen);
        painter.setBrush(Qt::NoBrush);
        if (cached) {
            QPainterPath &outline = m_outlines[size_t(firstChannel)];
            if (outline.isEmpty())
                outline = segmentPath(rect, 0, false, flags);
            painter.drawPath(outline);
        } else {
            painter.drawPath(segmentPath(rect, 0, false, flags));
        }
    }
    const bool selected = flags & Selected;
    painter.setPen(m_renderPalette.color(selected ? QPalette::Highlight : QPalette::AlternateBase));
    QColor body = m_renderPalette.color(selected ? QPalette::Highlight : QPalette::Base);
    if (flags & Faded)
        body.setAlphaF(0.5);
    painter.setBrush(body);
    QPainterPath bodyPath;
    if (cached) {
        QPainterPath &stored = m_bodies[size_t(firstChannel)];
        if (stored.isEmpty())
            stored = segmentPath(rect, 4, true, flags);
        bodyPath = stored;
    } else {
        bodyPath = segmentPath(rect, 4, true, flags);
    }
    painter.drawPath(bodyPath);
    // Colour strip, address and name appear once per record, on its first segment, and not on the
    // faded originals of a move.
    if ((flags & Faded) || !(flags & FirstSegment))
        return;
    if (colour.isValid()) {
        painter.save();
        // The strip is the body drawn again in the record's colour and clipped to its left edge,
        // so it follows the rounded corners. restore() takes the clip away before the text is
        // drawn.
        painter.setClipRect(QRect(rect.left(), rect.top(), patchScaled(14), rect.height()));
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawPath(bodyPath);
        painter.restore();
    }
    const QPalette::ColorGroup group = (flags & Dimmed) ? QPalette::Disabled : QPalette::Active;
    painter.setPen(m_renderPalette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // A drag ghost shows the address it would get, which changes with every move, so its texts are
    // made anew for each paint.
    if (!cached) {
        const SegmentTexts texts = makeSegmentTexts(firstChannel, rect, text, flags, painter.font());
        painter.drawStaticText(texts.addressAt, texts.address);
        painter.drawStaticText(texts.nameAt, texts.name);
        return;
    }
    const SegmentTexts &texts = segmentTexts(firstChannel, rect, text, flags, painter.font());
    painter.drawStaticText(texts.addressAt, texts.address);
    painter.drawStaticText(texts.nameAt, texts.name);
}

// Builds the shape of one segment. An end where the record really starts or stops is inset and
// rounded; an end at a row break runs straight to the cell's edge. With closed set, the straight
// ends get a line as well, as a filled body needs; an outline stays open there, which shows that
// the record goes on in another row.
QPainterPath PatchView::segmentPath(const QRect &segment, int inset, bool closed, quint32 flags) const
{
    const bool first = flags & FirstSegment;
    const bool last = flags & LastSegment;
    const qreal d = dpiScaled(inset) + dpiScaled(1) / 2;
    QRectF r(segment);
    r.adjust(first ? d : 0, d, last ? -d : 0, -d);
    // The radius shrinks as the inset grows, from 10 for the outline to 6 for the body at scale 1,
    // so the inner corner follows the outer one. Half the shorter side is the limit, or opposite
    // arcs would cross.
    const qreal radius = std::min<qreal>(dpiScaled(10 - inset), std::min(r.width(), r.height()) / 2);
    const qreal left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    QPainterPath path;
    path.moveTo(first ? left + radius : left, top);
    path.lineTo(last ? right - radius : right, top);
    if (last) {
        // Angles count counter-clockwise from the right, so starting at 90 with a sweep of -90
        // runs clockwise from the top to the right side.
        path.arcTo(QRectF(right - 2 * radius, top, 2 * radius, 2 * radius), 90, -90);
        path.lineTo(right, bottom - radius);
        path.arcTo(QRectF(right - 2 * radius, bottom - 2 * radius, 2 * radius, 2 * radius), 0, -90);
    } else if (closed) {
        path.lineTo(right, bottom);
    } else {
        // Moves without drawing and so leaves the end open.
        path.moveTo(right, bottom);
    }
    path.lineTo(first ? left + radius : left, bottom);
    if (first) {
        path.arcTo(QRectF(left, bottom - 2 * radius, 2 * radius, 2 * radius), 270, -90);
        path.lineTo(left, top + radius);
        path.arcTo(QRectF(left, top, 2 * radius, 2 * radius), 180, -90);
    } else if (closed) {
        path.lineTo(left, top);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

PatchView::SegmentTexts PatchView::makeSegmentTexts(int firstChannel, const QRect &rect, const QString &text,
                                                    quint32 flags, const QFont &font) const
{
    QRect area = rect;
    // Starts to the right of the colour strip, which is 14 wide, with a gap of 4. The last segment
    // gives up 4 more at the right for its inset end.
    area.setLeft(rect.left() + patchScaled(14) + patchScaled(4));
    area.setRight(rect.right() - patchScaled(6) - ((flags & LastSegment) ? patchScaled(4) : 0));
    const QFontMetrics metrics(font);
    SegmentTexts made;
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    // A very narrow segment could give a negative width, which counts as none.
    const int width = std::max(0, area.width());
    made.address.setText(metrics.elidedText(QString::number(firstChannel + 1), Qt::ElideRight, width));
    made.name.setText(metrics.elidedText(text, Qt::ElideRight, width));
    for (QStaticText *line : {&made.address, &made.name}) {
        // Plain text keeps a name that contains markup from being read as rich text.
        line->setTextFormat(Qt::PlainText);
        line->setTextOption(option);
        line->prepare(QTransform(), font);
    }
    const qreal centre = area.top() + area.height() / 2.0;
    // The address ends at the middle line and the name begins there, which centres the two lines
    // together.
    made.addressAt = QPointF(area.left(), centre - made.address.size().height());
    made.nameAt = QPointF(area.left(), centre);
    return made;
}

// Returns the cached texts of the segment that starts at this channel. The other arguments count
// only when the slot is filled, so a new name or width shows only after resetRenderCaches(). The
// reference is good until that call.
const PatchView::SegmentTexts &PatchView::segmentTexts(int firstChannel, const QRect &rect,
                                                       const QString &text, quint32 flags, const QFont &font)
{
    std::optional<SegmentTexts> &slot = m_texts[size_t(firstChannel)];
    // Built once per first channel, again while the name is still empty.
    if (!slot || slot->name.text().isEmpty())
        slot = makeSegmentTexts(firstChannel, rect, text, flags, font);
    return *slot;
}

void PatchView::showRecordToolTip(QHelpEvent *event)
{
    PatchModel *model = m_services.patchModel;
    const std::optional<int> channel = channelAt(event->pos());
    if (!model || !channel || m_geometry.columns == 0)
        return;
    const auto record = model->recordAtChannel(*channel);
    if (record == model->records().end())
        return;
    // Finds the start of the segment in the hovered row. With 8 columns and a record of 12
    // channels from 6, hovering over channel 10 gives row start 8 and segment start 8, and the tip
    // belongs to that row's part only.
    const int rowStart = *channel - *channel % m_geometry.columns;
    const int segmentStart = std::max(record->startChannel, rowStart);
    if (segmentStart < 0 || size_t(segmentStart) >= m_outlines.size())
        return;
    QPainterPath &outline = m_outlines[size_t(segmentStart)];
    if (outline.isEmpty()) {
        // Built here for records the pointer has not outlined yet.
        const int column = segmentStart % m_geometry.columns;
        const qint64 end = qint64(record->startChannel) + record->channelCount;
        const int n = int(std::min<qint64>(m_geometry.columns - column, end - segmentStart));
        quint32 flags = 0;
        if (segmentStart == record->startChannel)
            flags |= FirstSegment;
        if (segmentStart + n == end)
            flags |= LastSegment;
        // The path goes into the cache that drawSegment() reads for outlines, so its rectangle and
        // end flags have to be the same as drawRecord() would work out for this segment.
        outline = segmentPath(QRect(column * m_geometry.cellWidth,
                                    segmentStart / m_geometry.columns * m_geometry.cellHeight,
                                    n * m_geometry.cellWidth, m_geometry.cellHeight),
                              0, false, flags);
    }
    const Archive::ObjectPtr<Fixture> fixture = Archive::getObject<Fixture>(record->fixtureId, 0);
    const Archive::ObjectPtr<FixtureModel> fixtureModel =
        fixture.isValid() ? Archive::getObject<FixtureModel>(fixture->fixtureModelId(), 0)
                          : Archive::ObjectPtr<FixtureModel>();
    const QString text = tr("Address: ") + QString::number(record->startChannel + 1) + QLatin1Char('\n') +
                         tr("Name: ") + DisplayNames::fixtureName(qint32(record->fixtureId)) +
                         QLatin1Char('\n') + tr("Type: ") +
                         (fixtureModel.isValid() ? fixtureModel->spec.name : QString());
    // The rectangle is moved from content to viewport coordinates. The tip goes away when the
    // pointer leaves it.
    QToolTip::showText(event->globalPos(), text, viewport(),
                       outline.boundingRect().toRect().translated(-m_offset));
}

bool PatchView::isOwnRecordsDrag(const QDropEvent *event) const
{
    const QObject *source = m_services.dragSource ? m_services.dragSource(event) : event->source();
    // Both tests are needed: record indexes mean something only in the view they were taken from,
    // and the cast gives null for data that merely carries the same format.
    return source == this && qobject_cast<const PatchRecordsMimeData *>(event->mimeData());
}

void PatchView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(DragFormats::format("patchrecords"))) {
        // Only this view's own payloads are read; a payload of the same
        // format from elsewhere is not one, and is not taken.
        if (!isOwnRecordsDrag(event)) {
            event->ignore();
            return;
        }
        const auto *records = qobject_cast<const PatchRecordsMimeData *>(data);
        m_dragHandler.reset(m_geometry.channelCount);
        // The payload's tag is the grab offset that startDrag() stored in it.
        m_dragHandler.begin(records->records, records->tag);
        m_dragShown = true;
        m_current = &m_dragHandler;
        event->accept();
        return;
    }
    if (hasAnyFormat(data, {"fixturetype", "fixtureselection"}))
        event->accept();
    else
        event->ignore();
}

void PatchView::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_autoScroll->isInScrollMargin(event->pos()))
        m_autoScroll->scroll(Tarnix::AutoScrollController::Horizontal |
                             Tarnix::AutoScrollController::Vertical);
    // The handler places its ghost before the event is answered, because fixture and model drags
    // are accepted only where a ghost is shown.
    m_current->moved(event->pos(), Qt::NoButton);
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(DragFormats::format("patchrecords"))) {
        if (isOwnRecordsDrag(event) && m_current == &m_dragHandler) {
            // Read on every move, so pressing or releasing Ctrl during the drag switches between
            // copying and moving.
            const Qt::DropAction action =
                (event->keyboardModifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
            m_dragHandler.setDropAction(action);
            event->setDropAction(action);
            event->accept();
        } else {
            event->ignore();
        }
    } else if (hasAnyFormat(data, {"fixtureid", "fixtureselection"})) {
        event->setAccepted(m_existingPainter.isGhostShown());
    } else if (data->hasFormat(DragFormats::format("fixturetype"))) {
        event->setAccepted(m_newPainter.isGhostShown());
    } else {
        event->ignore();
    }
    viewport()->update();
}

void PatchView::dragLeaveEvent(QDragLeaveEvent *)
{
    m_autoScroll->stopScrolling(Tarnix::AutoScrollController::Horizontal |
                                Tarnix::AutoScrollController::Vertical);
    // Nothing will be dropped any more, so all ghosts go and the mouse returns from the drag
    // handler to the selection handler.
    clearGhosts();
    resetDragHandler();
}

void PatchView::dropEvent(QDropEvent *event)
{
    m_autoScroll->stopScrolling(Tarnix::AutoScrollController::Horizontal |
                                Tarnix::AutoScrollController::Vertical);
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(DragFormats::format("patchrecords"))) {
        if (isOwnRecordsDrag(event) && m_current == &m_dragHandler) {
            m_dragHandler.commit();
            event->acceptProposedAction();
        } else {
            event->ignore();
        }
        // Comes after the commit, which still needs the dragged records and their offset. If a
        // patch change during the commit has already ended the drag, this does nothing.
        resetDragHandler();
    } else if (hasAnyFormat(data, {"fixtureid", "fixtureselection"})) {
        if (m_existingPainter.isGhostShown()) {
            if (m_existingPainter.state() == 1) {
                m_existingPainter.commit();
                // State 0 keeps hoverAt() from showing the placed fixtures' ghost again before
                // setFixtures() has checked them anew.
                m_existingPainter.setState(0);
            }
            m_existingPainter.hideGhost();
        }
    } else if (data->hasFormat(DragFormats::format("fixturetype"))) {
        // No test is needed here, as commit() itself pushes nothing without a shown ghost.
        m_newPainter.commit();
    }
    viewport()->update();
}
