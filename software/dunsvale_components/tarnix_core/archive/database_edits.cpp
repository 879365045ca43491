/*
 * Carries an edit transaction from its start to the delivery of its changes. Edits are staged per
 * thread in two places that must agree: PendingEdits says what to apply, and the array's pending
 * view says what the thread reads meanwhile. commitContext validates the whole set, moves the
 * handles into the committed slots, releases the locks and then delivers the change signals.
 * Before-images gathered along the way form the undo data, which applyEditUndoData turns back into
 * ordinary staged edits, so undoing needs an open transaction as well.
 */
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/util/clocks.h"
#include "tarnix_core/util/debug.h"
#include "tarnix_core/util/thread.h"

#include <QDateTime>

#include <atomic>
#include <exception>
#include <string>

namespace Archive {

namespace {

constexpr int64_t SlowDeliveryMicroseconds = 5000;

// The state this thread last looked up: calls come in runs on one database,
// and the map's mutex would otherwise be taken for every edit. Plain data,
// so that reaching it needs no initialisation check.
struct LastThreadState
{
    // Compared instead of the database's address, which a later database could reuse. A pointer
    // left from a deleted database is thus never followed.
    uint64_t serial;
    void *state;
};
// Serial 0 belongs to no database, since newSerial starts at 1, so the first lookup of a thread
// goes to the map.
thread_local LastThreadState lastThreadState{0, nullptr};

} // namespace

uint64_t Database::newSerial()
{
    static std::atomic<uint64_t> next{0};
    return ++next;
}

Database::ThreadState &Database::threadState()
{
    LastThreadState &last = lastThreadState;
    if (last.serial == m_serial)
        return *static_cast<ThreadState *>(last.state);
    ThreadState *state;
    {
        std::lock_guard<std::mutex> guard(m_threadStatesMutex);
        // Map nodes stay where they are, and no state is erased while the
        // database lives.
        state = &m_threadStates[Tarnix::currentThreadId()];
    }
    last = LastThreadState{m_serial, state};
    return *state;
}

// Null also for a view that exists but is closed; its storage is merely being kept for the next
// transaction.
ArchiveArray::PendingView *Database::activeView(ThreadState &state, ArrayId arrayId)
{
    if (arrayId >= state.views.size() || !state.views[arrayId] || !state.views[arrayId]->active)
        return nullptr;
    return &state.views[arrayId]->entries;
}

// Opens the view of an array, or returns the one already open with its entries. Nothing is emptied
// here, so whoever closes a view must also clear it, as dropViews, dropPendingView and
// commitContext do.
ArchiveArray::PendingView &Database::createView(ThreadState &state, ArrayId arrayId)
{
    if (arrayId >= state.views.size())
        state.views.resize(static_cast<size_t>(arrayId) + 1);
    std::unique_ptr<ThreadState::View> &view = state.views[arrayId];
    if (!view)
        view = std::make_unique<ThreadState::View>();
    view->active = true;
    return view->entries;
}

void Database::dropViews(ThreadState &state)
{
    for (const std::unique_ptr<ThreadState::View> &view : state.views)
        if (view && view->active) {
            view->entries.clear();
            view->active = false;
        }
}

ArchiveArray::PendingView *Database::pendingView(ArrayId arrayId)
{
    return activeView(threadState(), arrayId);
}

ArchiveArray::PendingView &Database::createPendingView(ArrayId arrayId)
{
    return createView(threadState(), arrayId);
}

void Database::dropPendingView(ArrayId arrayId)
{
    ThreadState &state = threadState();
    if (ArchiveArray::PendingView *view = activeView(state, arrayId)) {
        view->clear();
        state.views[arrayId]->active = false;
    }
}

bool Database::isDelivering()
{
    // The counter covers commitContext's deliveries. The lock covers code that runs while its
    // thread holds the delivery lock, as clear does.
    return threadState().delivering > 0 || m_deliveryLock.isHeldByCurrentThread();
}

// The two ids do not affect the check; they fill in the exception.
PendingEdits &Database::requireTransaction(ObjectId objectId, ArrayId arrayId)
{
    ThreadState &state = threadState();
    if (!state.inTransaction)
        throw archive_exception(14, objectId, arrayId, m_dbId);
    return state.edits;
}

const PendingEdits *Database::pendingEdits()
{
    ThreadState &state = threadState();
    return state.inTransaction ? &state.edits : nullptr;
}

void Database::startEditTransaction()
{
    if (isDelivering())
        throw archive_exception(15, NoId, NoId, m_dbId);
    ThreadState &state = threadState();
    if (state.inTransaction)
        throw archive_exception(13, NoId, NoId, m_dbId);
    Tarnix::RecursiveLock::Guard guard(m_editLock);
    state.edits.clear();
    state.inTransaction = true;
}

// Without a transaction this returns quietly, whereas commitContext throws. The transaction is
// closed and the views are dropped before any id is released, so it is over even when a release
// fails.
void Database::abandonEditTransaction()
{
    Tarnix::RecursiveLock::Guard guard(m_editLock);
    ThreadState &state = threadState();
    if (!state.inTransaction)
        return;
    state.inTransaction = false;
    dropViews(state);
    // Empties the edits on return and on a throw alike. It cannot be done earlier, because the
    // loop below still walks them.
    struct ClearEdits
    {
        PendingEdits &edits;
        ~ClearEdits() { edits.clear(); }
    } clearEdits{state.edits};
    try {
        for (const auto &entry : state.edits) {
            const EditKind kind = entry.second.kind;
            // These kinds hold an id reserved by this transaction. ReleaseId stands for an object
            // added or restored and then removed again, whose id is still reserved. Edit and
            // Remove concern committed objects, which keep their ids.
            if (kind != EditKind::Add && kind != EditKind::ReleaseId && kind != EditKind::Restore)
                continue;
            ArchiveArray *target = findArray(entry.first.first);
            if (!target)
                throw archive_exception(0, NoId, NoId, m_dbId);
            target->releaseId(entry.first.second);
        }
    } catch (const archive_exception &) {
        throw archive_exception(0, NoId, NoId, m_dbId);
    }
}

bool Database::inEditTransaction()
{
    // Code that runs during a delivery is told no, in line with startEditTransaction, which
    // refuses to open a transaction then.
    return !isDelivering() && threadState().inTransaction;
}

// The first call for an object clones the committed version and stages the clone; later calls in
// the same transaction find it in the view and return the same pending object. An empty handle
// means that the object is not there, was removed in this transaction or could not be cloned, and
// nothing is staged then.
ObjectPtr<ObjectBase> Database::editObject(ArrayId arrayId, ObjectId objectId)
{
    if (isDelivering())
        throw archive_exception(15, objectId, arrayId, m_dbId);
    Tarnix::RecursiveLock::Guard guard(m_editLock);
    PendingEdits &edits = requireTransaction(objectId, arrayId);
    ArchiveArray &target = array(arrayId);
    if (const ArchiveArray::PendingView *view = target.pendingView()) {
        auto found = view->find(objectId);
        if (found != view->end())
            return found->second.isRemovedMarker() ? ObjectPtr<ObjectBase>() : found->second;
    }
    const ObjectPtr<ObjectBase> committed = getObject(arrayId, objectId);
    if (!committed.isValid())
        return ObjectPtr<ObjectBase>();
    ObjectBase *copy = committed->clone();
    if (!copy)
        return ObjectPtr<ObjectBase>();
    // The clone starts with the committed sequence. validate advances it from there and passes the
    // result to canEdit, so a different starting value would upset that check.
    ObjectPtr<ObjectBase> handle(copy, committed.sequence(), committed.commitTime());
    copy->setObjectId(objectId);
    edits.emplace(EditKey(arrayId, objectId), PendingEdit{EditKind::Edit, handle, 0});
    target.createPendingView()[objectId] = handle;
    return handle;
}

// Both id and object are updated for the caller: id receives the reserved number, and the object
// gets that id and a sequence.
void Database::addObject(ArrayId arrayId, ObjectId &id, ObjectPtr<ObjectBase> &object)
{
    if (isDelivering())
        throw archive_exception(15, NoId, arrayId, m_dbId);
    Tarnix::RecursiveLock::Guard guard(m_editLock);
    PendingEdits &edits = requireTransaction(NoId, arrayId);
    ArchiveArray &target = array(arrayId);
    // An empty handle would be stored as an empty slot that counts as added.
    if (!object.isValid())
        throw archive_exception(19, NoId, arrayId, m_dbId);
    // Reserved through a copy, so the caller's id is unchanged when the reservation fails.
    ObjectId chosen = id;
    if (!target.reserveId(chosen))
        throw archive_exception(16, NoId, arrayId, m_dbId);
    id = chosen;
    object->setObjectId(chosen);
    // The slot's sequence is the starting point; validate moves it on with sequenceAfterAdd.
    object.setSequence(target.slot(chosen).sequence());
    edits.emplace(EditKey(arrayId, chosen), PendingEdit{EditKind::Add, object, 0});
    target.createPendingView()[chosen] = object;
}

void Database::removeObject(ArrayId arrayId, const ObjectPtr<ObjectBase> &object)
{
    if (isDelivering())
        throw archive_exception(15, NoId, arrayId, m_dbId);
    Tarnix::RecursiveLock::Guard guard(m_editLock);
    if (!object.isValid())
        throw archive_exception(19, NoId, arrayId, m_dbId);
    const ObjectId id = object->objectId();
    PendingEdits &edits = requireTransaction(id, arrayId);
    ArchiveArray &target = array(arrayId);
    ArchiveArray::PendingView &view = target.createPendingView();
    auto seen = view.find(id);
    if (seen != view.end()) {
        // Removing the same object twice in one transaction has no further effect.
        if (seen->second.isRemovedMarker())
            return;
        // Refuses a handle older than what the transaction sees. An object from editObject keeps
        // the committed sequence until validate, so both the committed handle and the edited copy
        // pass.
        if (seen->second.sequence() != object.sequence())
            throw archive_exception(20, id, arrayId, m_dbId);
    }
    // An untouched object gets a Remove, and a staged Edit is replaced by one. What this
    // transaction itself added or restored has no committed version to remove, so just its
    // reserved id must be given back: adding object 7 and removing it again leaves a ReleaseId for
    // 7.
    PendingEdit *pending = edits.find(EditKey(arrayId, id));
    if (!pending) {
        edits.emplace(EditKey(arrayId, id), PendingEdit{EditKind::Remove, ObjectPtr<ObjectBase>(), object.sequence()});
    } else if (pending->kind == EditKind::Edit) {
        *pending = PendingEdit{EditKind::Remove, ObjectPtr<ObjectBase>(), object.sequence()};
    } else {
        *pending = PendingEdit{EditKind::ReleaseId, ObjectPtr<ObjectBase>(), 0};
    }
    // A marker and not an erased entry: without an entry, reads would fall through to the
    // committed slot and still find the object.
    view[id] = ObjectPtr<ObjectBase>::removedMarker();
}

// Puts an object back under the id it already carries. The id must be untouched in this
// transaction, its slot empty and the id free to reserve. The expected sequence is not looked at
// here; validate hands it to canRestore.
void Database::restoreObject(ArrayId arrayId, const ObjectPtr<ObjectBase> &object, uint32_t expected)
{
    const ObjectId id = object.isValid() ? object->objectId() : NoId;
    if (isDelivering())
        throw archive_exception(15, id, arrayId, m_dbId);
    Tarnix::RecursiveLock::Guard guard(m_editLock);
    if (!object.isValid())
        throw archive_exception(23, NoId, arrayId, m_dbId);
    PendingEdits &edits = requireTransaction(id, arrayId);
    ArchiveArray &target = array(arrayId);
    const ArchiveArray::PendingView *view = target.pendingView();
    if (view && view->count(id) != 0)
        throw archive_exception(21, id, arrayId, m_dbId);
    if (target.isOccupied(id))
        throw archive_exception(22, id, arrayId, m_dbId);
    ObjectId reserved = id;
    if (id == INVALID_OBJECT || !target.reserveId(reserved))
        throw archive_exception(24, id, arrayId, m_dbId);
    target.createPendingView()[id] = object;
    edits.emplace(EditKey(arrayId, id), PendingEdit{EditKind::Restore, object, expected});
}

void Database::replaceObject(ArrayId arrayId, ObjectId objectId, uint32_t expected, const ObjectPtr<ObjectBase> &object)
{
    if (isDelivering())
        throw archive_exception(15, objectId, arrayId, m_dbId);
    Tarnix::RecursiveLock::Guard guard(m_editLock);
    PendingEdits &edits = requireTransaction(objectId, arrayId);
    ArchiveArray &target = array(arrayId);
    const ArchiveArray::PendingView *view = target.pendingView();
    if (view && view->count(objectId) != 0)
        throw archive_exception(25, objectId, arrayId, m_dbId);
    // Held until the return, so that occupancy and sequence are tested against one committed
    // state. Taking it after the edit lock follows the common lock order.
    Tarnix::RecursiveLock::Guard read(m_readLock);
    // An empty replacement would empty the slot behind the removal's checks.
    if (!target.isOccupied(objectId) || !object.isValid())
        throw archive_exception(26, objectId, arrayId, m_dbId);
    if (target.slot(objectId).sequence() != expected)
        throw archive_exception(27, objectId, arrayId, m_dbId);
    ObjectPtr<ObjectBase> handle = object;
    handle->setObjectId(objectId);
    // The given object may carry an older sequence. An undo image with 4 put into a slot that is
    // at 6 is staged with 6, so that validate counts on from the slot's present value.
    handle.setSequence(expected);
    edits.emplace(EditKey(arrayId, objectId), PendingEdit{EditKind::Edit, handle, 0});
    target.createPendingView()[objectId] = handle;
}

EditIterator<ObjectBase> Database::editObjects(ArrayId arrayId)
{
    if (isDelivering())
        throw archive_exception(15, NoId, arrayId, m_dbId);
    return EditIterator<ObjectBase>(array(arrayId));
}

// Checks the whole set before anything is applied, and on failure goes on to the end so that every
// edit is visited. It also advances the sequences of edits and additions in place, so it must run
// once per set; a second run would advance them again.
void Database::validate(PendingEdits &edits)
{
    bool failed = false;
    std::vector<PendingEdits::ArrayEdits> &arrays = edits.arrays();
    for (ArrayId arrayId = 0; arrayId < arrays.size(); ++arrayId) {
        if (arrays[arrayId].empty())
            continue;
        ArchiveArray &target = array(arrayId);
        for (auto &entry : arrays[arrayId]) {
            const ObjectId objectId = entry.first;
            PendingEdit &edit = entry.second;
            switch (edit.kind) {
            case EditKind::Edit:
                edit.handle.setSequence(ArchiveArray::sequenceAfterEdit(edit.handle.sequence()));
                failed |= !target.canEdit(objectId, edit.handle.sequence());
                break;
            case EditKind::Add:
                edit.handle.setSequence(ArchiveArray::sequenceAfterAdd(edit.handle.sequence()));
                failed |= !target.canAdd(objectId, edit.handle.sequence());
                break;
            case EditKind::Remove:
                failed |= !target.canRemove(objectId, edit.expected);
                break;
            case EditKind::Restore:
                failed |= !target.canRestore(objectId, edit.expected);
                break;
            case EditKind::ReleaseId:
                // Released here; the apply passes over it.
                target.releaseId(objectId);
                break;
            default:
                throw archive_exception(0, NoId, NoId, m_dbId);
            }
        }
    }
    if (!failed)
        return;
    // The reserved ids go back before the commit is refused. Those of ReleaseId entries are left
    // out because the loop above has already released them.
    for (const auto &entry : edits)
        if (entry.second.kind == EditKind::Add || entry.second.kind == EditKind::Restore)
            array(entry.first.first).releaseId(entry.first.second);
    throw archive_exception(1, NoId, NoId, m_dbId);
}

// Takes no lock itself, and passes no views, so commitEdit is given null in place of a view's
// copy.
bool Database::commit(PendingEdits &edits, uint32_t commitTime)
{
    return applyEdits(edits, commitTime, nullptr);
}

bool Database::applyEdits(PendingEdits &edits, uint32_t commitTime, std::vector<ArchiveArray::PendingView *> *views)
{
    validate(edits);
    const bool recording = isRecordingEdits();
    bool persistentChange = false;
    std::vector<PendingEdits::ArrayEdits> &arrays = edits.arrays();
    for (ArrayId arrayId = 0; arrayId < arrays.size(); ++arrayId) {
        if (arrays[arrayId].empty())
            continue;
        ArchiveArray *target = &array(arrayId);
        const bool transient = target->isTransient();
        bitvector &modified = target->modifiedBits();
        // Edits and view both come in id order: one cursor finds the view's
        // copy of each edited object.
        ArchiveArray::PendingView::iterator shown{}, shownEnd{};
        // Without a view both cursors stay value-initialised and equal, so no edit finds a copy.
        if (ArchiveArray::PendingView *view = views && arrayId < views->size() ? (*views)[arrayId] : nullptr) {
            shown = view->begin();
            shownEnd = view->end();
        }
        // The edits are consumed: their handles move into the slots.
        for (auto &entry : arrays[arrayId]) {
            PendingEdit &edit = entry.second;
            if (edit.kind == EditKind::ReleaseId)
                continue;
            const ObjectId objectId = entry.first;
            // The view also has entries for released ids, which the loop passes over before it
            // reaches the cursor. With 3 edited, 5 released and 8 edited, the cursor steps over 3
            // and 5 to reach 8.
            while (shown != shownEnd && shown->first < objectId)
                ++shown;
            persistentChange |= !transient;
            // Stays empty for Add and Restore. Recorded that way it says that there was no object
            // before, and undoing then removes it.
            ObjectPtr<ObjectBase> before;
            try {
                switch (edit.kind) {
                case EditKind::Add:
                    target->applyAdd(objectId, std::move(edit.handle), commitTime);
                    break;
                case EditKind::Remove:
                    before = target->applyRemove(objectId, edit.expected, commitTime);
                    break;
                case EditKind::Edit:
                    target->commitEdit(objectId, std::move(edit.handle),
                                       shown != shownEnd && shown->first == objectId ? &shown->second : nullptr,
                                       commitTime, recording ? &before : nullptr);
                    break;
                case EditKind::Restore:
                    target->applyRestore(objectId, std::move(edit.handle), commitTime);
                    break;
                default:
                    continue;
                }
            } catch (const archive_exception &error) {
                // The set has passed validation and earlier edits are already in their slots, so a
                // failing edit is logged and skipped while the rest go on. It gets no modified bit
                // and no undo image.
                const std::string line =
                    std::string(error.what()) + " - unable to handle archive exception when applying edits";
                Tarnix::debugPrintf("%s\n", line.c_str());
                continue;
            }
            // Transient arrays get no modified bits and do not count for the result, so a commit
            // that touches nothing else neither marks the database modified nor asks for the
            // auto-save timer.
            if (!transient) {
                if (objectId < modified.size())
                    modified.set(objectId);
                else
                    modified.setBit(objectId, true);
            }
            if (recording)
                recordEdit(arrayId, objectId, before);
        }
    }
    return persistentChange;
}

// Runs in a fixed order: take the locks, close the transaction, apply, collect the change sets,
// release the locks, deliver. Any exception from the apply ends the transaction too, so the caller
// cannot retry the same edits.
void Database::commitContext()
{
    m_editLock.lock();
    m_commitLock.lock();
    auto releaseBoth = [this] {
        m_commitLock.unlock();
        m_editLock.unlock();
    };
    ThreadState &state = threadState();
    if (!state.inTransaction) {
        releaseBoth();
        throw archive_exception(14, NoId, NoId, m_dbId);
    }
    // An empty transaction just ends: no signals, no callback and no auto-save request.
    if (state.edits.empty()) {
        state.inTransaction = false;
        releaseBoth();
        return;
    }
    m_readLock.lock();
    const auto commitTime = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
    // The thread's transaction and views end here; their contents are
    // emptied after the locks are released, their storage kept.
    state.inTransaction = false;
    // Closing the views hides them from reads, while applyEdits still needs their entries. The
    // pointers are therefore kept here by array id, with null for an array that has no open view.
    std::vector<ArchiveArray::PendingView *> &viewOf = state.committing;
    viewOf.assign(m_arrays.size(), nullptr);
    for (ArrayId id : m_creationOrder)
        if (ArchiveArray::PendingView *view = activeView(state, id)) {
            viewOf[id] = view;
            state.views[id]->active = false;
        }
    auto emptyBoth = [&state, &viewOf] {
        state.edits.clear();
        for (ArchiveArray::PendingView *view : viewOf)
            if (view)
                view->clear();
    };
    bool persistentChange = false;
    try {
        persistentChange = applyEdits(state.edits, commitTime, &viewOf);
    } catch (...) {
        // Drops what was noted before the failure; otherwise the next commit would deliver it as
        // its own changes.
        for (ArrayId id : m_creationOrder)
            m_arrays[id]->clearChanges();
        m_readLock.unlock();
        releaseBoth();
        emptyBoth();
        throw;
    }
    if (persistentChange) {
        m_modified = true;
        emit requestAutoSaveTimer();
    }
    m_readLock.unlock();
    // Collected while the edit and commit locks are still held, so the changes of another thread's
    // commit cannot mix in.
    std::vector<std::pair<ArchiveArray *, ChangeSet>> changes;
    changes.reserve(m_creationOrder.size());
    // An array without changes delivers nothing: it costs no change set.
    for (ArrayId id : m_creationOrder)
        if (!m_arrays[id]->changes().empty())
            changes.emplace_back(m_arrays[id].get(), m_arrays[id]->takeChanges());
    // Delivering is this thread's own state, not a lock other committers wait
    // for: a committer that holds editLock while waiting would otherwise
    // deadlock with a receiver here that reads the latest view.
    ++state.delivering;
    releaseBoth();
    emptyBoth();
    deliver(changes);
    // Runs after the delivery has ended for this thread. If a receiver threw, deliver rethrows and
    // this is not reached.
    if (m_callbacks[0])
        m_callbacks[0](m_dbId);
}

// Expects the caller to have raised state.delivering already, and lowers it again on every way
// out, including a throw.
void Database::deliver(std::vector<std::pair<ArchiveArray *, ChangeSet>> &changes)
{
    ThreadState &state = threadState();
    struct EndDelivery
    {
        int32_t &depth;
        ~EndDelivery() { --depth; }
    } end{state.delivering};
    std::exception_ptr first;
    const uint64_t start = Tarnix::microsecondsNow();
    for (auto &entry : changes) {
        // One array's failure must not keep the others from their signals. The first exception is
        // kept and rethrown after the loop; later ones are dropped.
        try {
            entry.first->deliverChanges(std::move(entry.second));
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    const uint64_t elapsed = Tarnix::microsecondsNow() - start;
    if (elapsed > static_cast<uint64_t>(SlowDeliveryMicroseconds))
        Tarnix::debugPrintf("WARNING - Database::commitContext() transponders took %lldus\n",
                            static_cast<long long>(elapsed));
    if (first)
        std::rethrow_exception(first);
}

void Database::startRecordingEdits()
{
    ThreadState &state = threadState();
    if (!state.recording)
        state.recording = std::make_unique<std::deque<EditUndoData>>();
    // Recordings nest, with the innermost level at the front, which is the one stopRecordingEdits
    // takes off.
    state.recording->emplace_front();
}

EditUndoData Database::stopRecordingEdits()
{
    ThreadState &state = threadState();
    if (!state.recording)
        throw archive_exception(33, NoId, NoId, m_dbId);
    EditUndoData level = std::move(state.recording->front());
    state.recording->pop_front();
    // isRecordingEdits tests just the pointer, so an empty deque left here would count as
    // recording.
    if (state.recording->empty())
        state.recording.reset();
    return level;
}

bool Database::isRecordingEdits()
{
    return threadState().recording != nullptr;
}

void Database::recordEdit(ArrayId arrayId, ObjectId objectId, const ObjectPtr<ObjectBase> &before)
{
    ThreadState &state = threadState();
    if (!state.recording)
        return;
    // Every open level gets the image, and emplace keeps one that is already there, so a level
    // remembers the state before its first edit. If an object goes from A to B, an inner level
    // starts and the object goes on to C, the outer level holds A and the inner one B.
    for (EditUndoData &level : *state.recording)
        level.arraysForWriting()[arrayId].emplace(objectId, before);
}

// Gives the undo data that committing the current transaction would call for: the committed
// version of each object in the thread's pending views. An object that was added has no committed
// version and gets an empty image.
EditUndoData Database::pendingUndoData()
{
    // Held across all arrays, so that the images come from one committed state.
    Tarnix::RecursiveLock::Guard guard(m_readLock);
    EditUndoData data;
    for (const auto &array : m_arrays) {
        if (!array)
            continue;
        const ArchiveArray::PendingView *view = array->pendingView();
        if (!view)
            continue;
        EditUndoData::ObjectMap &images = data.arraysForWriting()[array->arrayId()];
        for (const auto &entry : *view) {
            const ObjectPtr<ObjectBase> &committed = array->slot(entry.first);
            images.emplace(entry.first, committed.isValid() ? committed : ObjectPtr<ObjectBase>());
        }
    }
    return data;
}

// Stages the edits that lead back to the recorded images; the caller opens the transaction and
// commits it. The comparison is with the committed state, and replaceObject and restoreObject
// refuse an id that already has a pending entry, so call this before other edits of the same
// objects.
void Database::applyEditUndoData(const EditUndoData &data)
{
    if (data.isEmpty())
        return;
    for (const auto &arrayEntry : *data.arrays()) {
        const ArrayId arrayId = arrayEntry.first;
        for (const auto &objectEntry : arrayEntry.second) {
            const ObjectPtr<ObjectBase> committed = getObject(arrayId, objectEntry.first);
            const ObjectPtr<ObjectBase> &before = objectEntry.second;
            // Present before and missing now is restored, present both times is replaced, missing
            // before and present now is removed. Missing both times needs nothing.
            if (before.isValid()) {
                if (!committed.isValid())
                    restoreObject(arrayId, before, NoId);
                else
                    replaceObject(arrayId, objectEntry.first, committed.sequence(), before);
            } else if (committed.isValid()) {
                removeObject(arrayId, committed);
            }
        }
    }
}

} // namespace Archive
