#include "orbisk/widgets/plan/plan_item_visibility_masks.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/scene.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/edit_hooks.h"

#include <QAbstractState>
#include <QCoreApplication>

namespace {

constexpr Archive::ArrayId maskStateArray = 35;
constexpr Archive::ObjectId maskStateObject = PlanItemMaskState::OBJECT_ID;

const char *rowText(Archive::ArrayId arrayId)
{
    switch (arrayId) {
    case 4:
        return QT_TRANSLATE_NOOP("PlanItemVisibilityMasks", "Fixtures");
    case 50:
        return QT_TRANSLATE_NOOP("PlanItemVisibilityMasks", "Stations");
    case 48:
        return QT_TRANSLATE_NOOP("PlanItemVisibilityMasks", "Scenes");
    default:
        return QT_TRANSLATE_NOOP("PlanItemVisibilityMasks", "Spaces");
    }
}

// A project without the object, or with another class in its place, hides
// nothing.
std::set<quint32> hiddenOf(const Archive::ObjectPtr<Archive::ObjectBase> &object)
{
    if (const auto *state = dynamic_cast<const PlanItemMaskState *>(object.get()))
        return state->maskedArrays;
    return {};
}

} // namespace

bool FixtureInScopeItemMask::isVisible(Archive::ObjectId instanceId) const
{
    const Archive::ObjectPtr<FixtureInstance> instance = Archive::getObject<FixtureInstance>(instanceId, 0);
    return instance.isValid() && m_scope.testBit(instance->fixture);
}

void FixtureInScopeItemMask::setScope(Archive::ObjectId spaceId, int mode)
{
    m_scope = UsageTracker::fixturesInSpace(spaceId, mode);
    emit maskChanged();
}

SceneEditorFixtureItemMask::SceneEditorFixtureItemMask(SceneEditor *editor)
{
    if (editor)
        connect(editor, &SceneEditor::currentSceneChanged, this, &SceneEditorFixtureItemMask::onCurrentSceneChanged);
}

void SceneEditorFixtureItemMask::onCurrentSceneChanged(Archive::ObjectId sceneId)
{
    const Archive::ObjectPtr<Scene> scene = Archive::getObject<Scene>(sceneId, 0);
    setScope(scene.isValid() ? scene->location.spaceId : 0xFFFFFFFFu, 2);
}

PlanItemVisibilityMasks::PlanItemVisibilityMasks(LumekAppEngine *engine, QObject *parent)
    : PlanItemVisibilityMasks(engine ? engine->stateMachine() : nullptr, engine ? engine->sceneEditor() : nullptr,
                              parent)
{
}

PlanItemVisibilityMasks::PlanItemVisibilityMasks(LumekStateMachine *machine, SceneEditor *sceneEditor,
                                                 QObject *parent)
    : QAbstractListModel(parent), m_sceneEditorMask(sceneEditor)
{
    for (Archive::ArrayId arrayId : {4u, 50u, 48u, 45u})
        m_rows.push_back({arrayId, {&m_allVisible}});
    if (!machine)
        return;
    force(machine->fixturePainter(), {4, 45});
    force(machine->scenePainter(), {48, 45});
    force(machine->stationPainter(), {50, 45});
    force(machine->spacePainter(), {45, 4, 50});
    force(machine->moveFixtures(), {45});
    // With fixtures shown the editor shows them all; hidden, those of its
    // scene's space.
    connect(machine->sceneEditor(), &QAbstractState::entered, this, [this] {
        push(4, row(4)->stack.back() == &m_allVisible ? static_cast<PlanItemMask *>(&m_allVisible)
                                                        : &m_sceneEditorMask);
    });
    connect(machine->sceneEditor(), &QAbstractState::exited, this, [this] { pop(4); });
    force(machine->editFixtureOrder(), {4});
}

void PlanItemVisibilityMasks::force(QAbstractState *state, std::vector<Archive::ArrayId> arrays)
{
    connect(state, &QAbstractState::entered, this, [this, arrays] {
        for (Archive::ArrayId arrayId : arrays)
            push(arrayId, &m_allVisible);
    });
    connect(state, &QAbstractState::exited, this, [this, arrays] {
        for (Archive::ArrayId arrayId : arrays)
            pop(arrayId);
    });
}

PlanItemVisibilityMasks::Row *PlanItemVisibilityMasks::row(Archive::ArrayId arrayId)
{
    for (Row &entry : m_rows) {
        if (entry.arrayId == arrayId)
            return &entry;
    }
    return nullptr;
}

void PlanItemVisibilityMasks::push(Archive::ArrayId arrayId, PlanItemMask *mask)
{
    Row *entry = row(arrayId);
    entry->stack.push_back(mask);
    emit itemMaskChanged(arrayId);
    const QModelIndex at = index(int(entry - m_rows.data()));
    emit dataChanged(at, at, {Qt::CheckStateRole});
}

void PlanItemVisibilityMasks::pop(Archive::ArrayId arrayId)
{
    Row *entry = row(arrayId);
    // The base mask stays: an exit always follows its entry.
    if (entry->stack.size() > 1)
        entry->stack.pop_back();
    emit itemMaskChanged(arrayId);
    const QModelIndex at = index(int(entry - m_rows.data()));
    emit dataChanged(at, at, {Qt::CheckStateRole});
}

PlanItemMask *PlanItemVisibilityMasks::mask(Archive::ArrayId arrayId) const
{
    for (const Row &entry : m_rows) {
        if (entry.arrayId == arrayId)
            return entry.stack.back();
    }
    return nullptr;
}

bool PlanItemVisibilityMasks::anyHidden() const
{
    for (const Row &entry : m_rows) {
        if (entry.stack.back() == &m_noneVisible)
            return true;
    }
    return false;
}

void PlanItemVisibilityMasks::applyHidden(const std::set<quint32> &hidden)
{
    for (Row &entry : m_rows) {
        PlanItemMask *base = hidden.count(entry.arrayId) ? static_cast<PlanItemMask *>(&m_noneVisible)
                                                         : &m_allVisible;
        if (entry.stack.front() == base)
            continue;
        entry.stack.front() = base;
        emit itemMaskChanged(entry.arrayId);
    }
}

void PlanItemVisibilityMasks::emitCheckStates()
{
    emit dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::CheckStateRole});
}

void PlanItemVisibilityMasks::onProjectOpened()
{
    applyHidden(hiddenOf(Archive::getObject(maskStateArray, maskStateObject, 0)));
    emitCheckStates();
}

void PlanItemVisibilityMasks::onProjectClosed()
{
    applyHidden({});
    emitCheckStates();
}

void PlanItemVisibilityMasks::onViewStateChanged(const Archive::ObjectChangeSignal &signal)
{
    if (signal.arrayId != maskStateArray || signal.objectId != maskStateObject)
        return;
    applyHidden(hiddenOf(signal.newObject));
    emitCheckStates();
}

int PlanItemVisibilityMasks::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PlanItemVisibilityMasks::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return QVariant();
    const Row &entry = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate("PlanItemVisibilityMasks", rowText(entry.arrayId));
    if (role == Qt::CheckStateRole)
        return entry.stack.back() == &m_noneVisible ? Qt::Unchecked : Qt::Checked;
    return QVariant();
}

Qt::ItemFlags PlanItemVisibilityMasks::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
    if (index.isValid() && index.row() < int(m_rows.size()) && m_rows[size_t(index.row())].stack.size() == 1)
        result |= Qt::ItemIsEnabled;
    return result;
}

bool PlanItemVisibilityMasks::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= int(m_rows.size()))
        return false;
    const Archive::ArrayId arrayId = m_rows[size_t(index.row())].arrayId;
    const bool visible = value.toInt() == Qt::Checked;
    // Another class in the object's place is left alone rather than replaced.
    const Archive::ObjectPtr<Archive::ObjectBase> stored = Archive::getObject(maskStateArray, maskStateObject, 0);
    if (stored.isValid() && !dynamic_cast<const PlanItemMaskState *>(stored.get()))
        return false;
    // No undo command: the choice is saved with the project but not undone.
    const auto edit = [&] {
        Archive::ObjectPtr<Archive::ObjectBase> object;
        if (stored.isValid()) {
            object = Archive::editObject(maskStateArray, maskStateObject, 0);
        } else {
            object = Archive::ObjectPtr<Archive::ObjectBase>(new PlanItemMaskState, 0, 0);
            Archive::ObjectId id = maskStateObject;
            Archive::addObject(maskStateArray, id, object, 0);
        }
        auto *state = dynamic_cast<PlanItemMaskState *>(object.get());
        if (!state)
            return;
        if (visible)
            state->maskedArrays.erase(arrayId);
        else
            state->maskedArrays.insert(arrayId);
    };
    // The project is changed as by a command's edit, or the choice would
    // wait for another edit before Save takes it or closing asks about it.
    const auto markChanged = [] {
        if (const auto &hook = EditHooks::success())
            hook();
    };
    const bool committed = Archive::runInEditTransaction(edit, {}, markChanged);
    if (!committed)
        return false;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}
