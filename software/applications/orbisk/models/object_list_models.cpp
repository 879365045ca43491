/*
 * Presents the project's objects as Qt list rows, with one model for each kind of object over a
 * shared base. The base reads an object array into entries through two hooks, one that picks the
 * objects and one that names them; the derived models answer their own roles and pass the rest
 * down. An edit does not write to the row: it goes through a rename hook that pushes an undoable
 * command. Signals from ObjectModelServices make the rows report a single role as changed, and
 * views then fetch the value anew. The integration bindings also keep problem flags beside their
 * rows.
 */
#include "orbisk/models/object_list_models.h"

#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/shell/integration_texts.h"

#include "lumek_style/lumek_style.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/playback/space_state.h"
#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>

Q_DECLARE_METATYPE(PlaybackAPI::SceneState)

namespace {

// Read as unsigned, this is the largest value, so SpaceChildSortModel puts a row without an order
// after those that have one.
constexpr quint32 NoOrder = 0xFFFFFFFFu;

// The static registers the type on the first call; later calls return the stored id.
int sceneStateType()
{
    static const int type = qRegisterMetaType<PlaybackAPI::SceneState>("PlaybackAPI::SceneState");
    return type;
}

// Works for a type T with name() and setName(). The result becomes that of setData(), so an
// unchanged name, or a model without services or undo manager, reports false and leaves no undo
// step.
template <class T>
bool pushRename(ObjectModelServices *services, Archive::ObjectId id, const T &object, const QString &text,
                const char *context, const char *undoText)
{
    if (text == object.name() || !services || !services->undoManager())
        return false;
    // The command is given the object's id, not the object. The getter reads the name from
    // whatever object it is handed, so nothing in the command refers to the local reference.
    auto command = std::make_unique<SetPropertyCommand<T, QString, const QString &>>(
        QCoreApplication::translate(context, undoText), std::vector<Archive::ObjectId>{id}, text, &T::setName,
        [](const T &o) { return o.name(); });
    return services->undoManager()->push(std::move(command));
}

} // namespace

LumekObjectListModel::LumekObjectListModel(Archive::ArrayId arrayId, ObjectModelServices *services,
                                           QObject *parent)
    : ArchiveObjectModel(parent), m_arrayId(arrayId), m_services(services)
{
}

// Entries are gathered completely before the model is touched, so names are worked out while the
// old rows still stand. Objects that accepts() turns down get no row, which is why a row number
// says nothing about an object id.
void LumekObjectListModel::reload()
{
    std::vector<Entry> entries;
    for (Archive::ObjectIterator<Archive::ObjectBase> it(Archive::objects(m_arrayId, 0)); it.next();) {
        if (accepts(*it.current()))
            entries.push_back(Entry{it->objectId(), nameOf(it->objectId(), *it.current()), it.current()});
    }
    appendEntriesInReset(std::move(entries));
}

void LumekObjectListModel::refreshRole(int role)
{
    // No rows: nothing any view could show.
    if (rowCount() == 0)
        return;
    // One signal spans the whole list and names one role, so views need not fetch the other roles
    // again.
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {role});
}

// Null for an invalid index, one of another model or a column other than 0. An index from a proxy
// must be mapped to this model first, or it counts as having no entry.
const ArchiveObjectModel::Entry *LumekObjectListModel::entryOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.column() != 0)
        return nullptr;
    return entryAt(index.row());
}

Qt::ItemFlags LumekObjectListModel::flags(const QModelIndex &index) const
{
    const Entry *entry = entryOf(index);
    if (!entry)
        return Qt::NoItemFlags;
    // The two sets are joined with "or", so addedFlags() can grant an ability but cannot take away
    // one that the base gives.
    return ArchiveObjectModel::flags(index) | addedFlags(*entry);
}

Qt::ItemFlags LumekObjectListModel::addedFlags(const Entry &) const
{
    return Qt::NoItemFlags;
}

bool LumekObjectListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const Entry *entry = entryOf(index);
    // Only Qt::EditRole renames. Other roles are refused before the hook is asked.
    if (!entry || role != Qt::EditRole)
        return false;
    return rename(*entry, value.toString());
}

// A list is read-only unless its model overrides this.
bool LumekObjectListModel::rename(const Entry &, const QString &)
{
    return false;
}

// A hook for models that keep something derived from an object, as SpaceModel does with its icons.
// The base keeps nothing of the kind.
void LumekObjectListModel::changed(const Archive::ObjectBase &, const Archive::ObjectBase &) {}

// Only 258 asks for the colour; any other role is answered with the order, so callers must pass
// one of the two. Without services the colour is invalid and the order is NoOrder.
QVariant LumekObjectListModel::spaceRole(Archive::ObjectId space, int role) const
{
    if (role == 258)
        return m_services ? m_services->spaceColour(space) : QColor();
    return QVariant::fromValue<uint>(m_services ? m_services->spaceOrder(space) : NoOrder);
}

QVariant LumekObjectListModel::underMouse(Archive::ObjectId id) const
{
    // The lookup goes by array as well as id, since objects of different arrays can share an id.
    // Without services the answer is false.
    return m_services && m_services->objectUnderMouse(m_arrayId) == id;
}

namespace LumekItemModels {

// ---- Fixtures

Fixtures::Fixtures(ObjectModelServices *services, QObject *parent)
    : LumekObjectListModel(Fixture::ARRAY_ID, services, parent)
{
    // The handlers drop the signals' arguments and refresh the role on all rows. Using this as
    // context ends the connections together with the model.
    if (services) {
        connect(services, &ObjectModelServices::spaceColoursChanged, this, [this] { refreshRole(SpaceColourRole); });
        connect(services, &ObjectModelServices::spaceOrderChanged, this, [this] { refreshRole(SpaceOrderRole); });
        connect(services, &ObjectModelServices::itemUnderMouseChanged, this, [this] { refreshRole(UnderMouseRole); });
    }
}

QVariant Fixtures::data(const QModelIndex &index, int role) const
{
    const Entry *entry = entryOf(index);
    if (!entry)
        return QVariant();
    switch (role) {
    case Qt::EditRole:
        // The editor gets the object's own name, the same one pushRename() compares with, while
        // the row's text comes from nameOf() and may differ from it.
        if (const auto *fixture = objectOf<Fixture>(index))
            return fixture->name();
        return QVariant();
    case SpaceColourRole:
    case SpaceOrderRole:
        // The space comes from UsageTracker, not from the fixture itself as it does for stations
        // and scenes.
        return spaceRole(UsageTracker::spaceOfFixture(entry->id), role);
    case NumberRole:
        if (const auto *fixture = objectOf<Fixture>(index))
            return QVariant::fromValue<uint>(fixture->userObjectId().number());
        return QVariant();
    case UnderMouseRole:
        return underMouse(entry->id);
    default:
        return LumekObjectListModel::data(index, role);
    }
}

QString Fixtures::nameOf(Archive::ObjectId id, const Archive::ObjectBase &) const
{
    return DisplayNames::fixtureName(qint32(id));
}

bool Fixtures::accepts(const Archive::ObjectBase &object) const
{
    // The failed cast gives null and so false: an object of another type in the array gets no row.
    return dynamic_cast<const Fixture *>(&object);
}

Qt::ItemFlags Fixtures::addedFlags(const Entry &) const
{
    return Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
}

bool Fixtures::rename(const Entry &entry, const QString &text)
{
    // The entry holds a base pointer, so the type is checked again; a failed cast ends as a
    // refused edit.
    const auto *fixture = dynamic_cast<const Fixture *>(entry.object.get());
    return fixture && pushRename(m_services, entry.id, *fixture, text, "Fixtures", "Set fixture name");
}

// ---- MediaClips

MediaClips::MediaClips(ObjectModelServices *services, QObject *parent)
    : LumekObjectListModel(MediaClip::ARRAY_ID, services, parent)
{
}

QVariant MediaClips::data(const QModelIndex &index, int role) const
{
    const Entry *entry = entryOf(index);
    if (!entry)
        return QVariant();
    if (role == Qt::DecorationRole && m_services) {
        // No thumbnail yet is not an error: an empty optional falls through to the base model's
        // decoration.
        if (const std::optional<QIcon> icon = m_services->mediaThumbnail(entry->id))
            return *icon;
    }
    if (role == Qt::EditRole) {
        if (const auto *clip = objectOf<MediaClip>(index))
            return clip->name();
        return QVariant();
    }
    return LumekObjectListModel::data(index, role);
}

QString MediaClips::nameOf(Archive::ObjectId id, const Archive::ObjectBase &) const
{
    return DisplayNames::mediaClipName(qint32(id));
}

bool MediaClips::accepts(const Archive::ObjectBase &object) const
{
    return dynamic_cast<const MediaClip *>(&object);
}

Qt::ItemFlags MediaClips::addedFlags(const Entry &) const
{
    return Qt::ItemIsEditable;
}

bool MediaClips::rename(const Entry &entry, const QString &text)
{
    const auto *clip = dynamic_cast<const MediaClip *>(entry.object.get());
    return clip && pushRename(m_services, entry.id, *clip, text, "MediaClips", "Set media name");
}

// ---- Stations

Stations::Stations(ObjectModelServices *services, QObject *parent)
    : LumekObjectListModel(Station::ARRAY_ID, services, parent)
{
    if (services) {
        connect(services, &ObjectModelServices::spaceColoursChanged, this, [this] { refreshRole(SpaceColourRole); });
        connect(services, &ObjectModelServices::spaceOrderChanged, this, [this] { refreshRole(SpaceOrderRole); });
        connect(services, &ObjectModelServices::itemUnderMouseChanged, this, [this] { refreshRole(UnderMouseRole); });
    }
}

QVariant Stations::data(const QModelIndex &index, int role) const
{
    const Entry *entry = entryOf(index);
    const auto *station = objectOf<Station>(index);
    // Both are checked before the switch, so the cases below can use the station without a test of
    // their own.
    if (!entry || !station)
        return QVariant();
    switch (role) {
    case Qt::EditRole:
        return station->name();
    case SpaceColourRole:
    case SpaceOrderRole:
        return spaceRole(station->location.spaceId, role);
    case NumberRole:
        return QVariant::fromValue<uint>(station->identity.number());
    case UnderMouseRole:
        return underMouse(entry->id);
    default:
        return LumekObjectListModel::data(index, role);
    }
}

QString Stations::nameOf(Archive::ObjectId id, const Archive::ObjectBase &) const
{
    return Station::getDisplayName(id, false);
}

bool Stations::accepts(const Archive::ObjectBase &object) const
{
    return dynamic_cast<const Station *>(&object);
}

Qt::ItemFlags Stations::addedFlags(const Entry &) const
{
    return Qt::ItemIsEditable;
}

bool Stations::rename(const Entry &entry, const QString &text)
{
    // As with fixtures, the rename only pushes a command; the entry's text is left as it is here.
    const auto *station = dynamic_cast<const Station *>(entry.object.get());
    return station && pushRename(m_services, entry.id, *station, text, "Stations", "Set station name");
}

// ---- IntegrationBindings

IntegrationBindings::IntegrationBindings(IntegrationBindingNaming naming, QObject *parent)
    : LumekObjectListModel(IntegrationBinding::ARRAY_ID, nullptr, parent), m_naming(std::move(naming))
{
}

// A binding without a noted problem record falls back to the base model. With one, flags of 0 make
// SoundRole true, and flags of 4, say, make it false, with the text kept for them.
QVariant IntegrationBindings::data(const QModelIndex &index, int role) const
{
    const Entry *entry = entryOf(index);
    if (!entry)
        return QVariant();
    if (role == SoundRole || role == ProblemTextRole) {
        const auto found = m_problems.find(entry->id);
        if (found == m_problems.end())
            return LumekObjectListModel::data(index, role);
        if (role == SoundRole)
            return found->second.flags == 0;
        return found->second.text;
    }
    return LumekObjectListModel::data(index, role);
}

QString IntegrationBindings::nameOf(Archive::ObjectId id, const Archive::ObjectBase &object) const
{
    // Without a binding the name is empty, the same answer integrationBindingName() gives when it
    // has no naming function.
    const auto *binding = dynamic_cast<const IntegrationBinding *>(&object);
    return binding ? integrationBindingName(id, *binding, m_naming) : QString();
}

bool IntegrationBindings::accepts(const Archive::ObjectBase &object) const
{
    return dynamic_cast<const IntegrationBinding *>(&object);
}

bool IntegrationBindings::hasProblems() const
{
    // Bindings without problems have records too, with flags 0, so a map that is not empty proves
    // nothing and the flags must be looked at.
    for (const auto &entry : m_problems) {
        if (entry.second.flags != 0)
            return true;
    }
    return false;
}

void IntegrationBindings::noteProblems(Archive::ObjectId id, const IntegrationBinding &binding)
{
    // Creates the record on first sight, which is what lets data() answer for a binding that has
    // no problems.
    Problem &problem = m_problems[id];
    const int flags = int(binding.getProblems());
    // The text is rebuilt only when the flags change. A change of language therefore needs
    // retranslate().
    if (flags != problem.flags) {
        problem.flags = flags;
        problem.text = integrationBindingErrorText(quint32(flags));
    }
}

void IntegrationBindings::reload()
{
    // Taken before the rows and records change. The signal tells of a flip between "none" and
    // "some": going from one faulty binding to three emits nothing.
    const bool before = hasProblems();
    LumekObjectListModel::reload();
    for (int row = 0; row < rowCount(); ++row) {
        const Entry *entry = entryAt(row);
        if (const auto *binding = dynamic_cast<const IntegrationBinding *>(entry->object.get()))
            noteProblems(entry->id, *binding);
    }
    if (hasProblems() != before)
        emit bindingErrorsChanged();
}

void IntegrationBindings::clear()
{
    const bool before = hasProblems();
    // With the records gone hasProblems() is false, so the signal below goes out only if there
    // were problems before.
    m_problems.clear();
    clearEntries();
    if (hasProblems() != before)
        emit bindingErrorsChanged();
}

void IntegrationBindings::applyChanges(const Archive::ArrayChangeSignal &signal)
{
    const bool before = hasProblems();
    // Names are made from the object as the database holds it now, not from the entry. An id
    // without a binding gets an empty name.
    applyArrayChanges(signal, [this](Archive::ObjectId id) {
        const auto binding = Archive::getObject<IntegrationBinding>(id, 0);
        return binding ? integrationBindingName(id, *binding, m_naming) : QString();
    });
    // All records are rebuilt, not just those of changed ids. Otherwise a removed binding would
    // leave its flags behind and hasProblems() could stay true with no faulty row.
    m_problems.clear();
    for (int row = 0; row < rowCount(); ++row) {
        const Entry *entry = entryAt(row);
        if (const auto *binding = dynamic_cast<const IntegrationBinding *>(entry->object.get()))
            noteProblems(entry->id, *binding);
    }
    if (hasProblems() != before)
        emit bindingErrorsChanged();
}

void IntegrationBindings::refreshNames()
{
    for (int row = 0; row < rowCount(); ++row) {
        const Entry *entry = entryAt(row);
        // A copy of the pointer, so that updateEntry() is not given a reference into the very
        // entry it is asked to update.
        const Archive::ObjectPtr<Archive::ObjectBase> object = entry->object;
        updateEntry(row, nameOf(entry->id, *object), object);
    }
}

void IntegrationBindings::retranslate()
{
    refreshNames();
    // Walks the stored flags directly, because noteProblems() would see them unchanged and keep
    // the text in the old language.
    for (auto &entry : m_problems)
        entry.second.text = integrationBindingErrorText(quint32(entry.second.flags));
}

} // namespace LumekItemModels

QString integrationBindingName(Archive::ObjectId id, const IntegrationBinding &binding,
                               const LumekItemModels::IntegrationBindingNaming &naming)
{
    // Both ends are named by the same function: if it gives "Button 3" for the source and "Lobby"
    // for the target, the result is "Button 3 - Lobby".
    if (id == Archive::INVALID_OBJECT || !naming)
        return QString();
    return naming(binding.source) + QStringLiteral(" - ") + naming(binding.target);
}

// ---- SceneModel

SceneModel::SceneModel(ObjectModelServices *services, QObject *parent)
    : LumekObjectListModel(Scene::ARRAY_ID, services, parent)
{
    // Registers the state type before any signal is connected or StateRole is read.
    sceneStateType();
    if (services) {
        connect(services, &ObjectModelServices::spaceColoursChanged, this, [this] { refreshRole(SpaceColourRole); });
        connect(services, &ObjectModelServices::spaceOrderChanged, this, [this] { refreshRole(SpaceOrderRole); });
        connect(services, &ObjectModelServices::itemUnderMouseChanged, this, [this] { refreshRole(UnderMouseRole); });
        connect(services, &ObjectModelServices::sceneStateChanged, this, &SceneModel::onSceneStateChanged);
    }
}

QVariant SceneModel::data(const QModelIndex &index, int role) const
{
    const Entry *entry = entryOf(index);
    // One check for entry and scene covers all the cases below, as in Stations.
    const auto *scene = objectOf<Scene>(index);
    if (!entry || !scene)
        return QVariant();
    switch (role) {
    case Qt::EditRole:
        return scene->name();
    case SpaceColourRole:
    case SpaceOrderRole:
        return spaceRole(scene->location.spaceId, role);
    case OffSceneRole:
        // 1 for the Off scene and 0 for others, so an ascending sort by this role puts the Off
        // scene last.
        return int(scene->type == Scene::Off ? 1 : 0);
    case NumberRole:
        return QVariant::fromValue<uint>(scene->id.number());
    case StateRole:
        // The state is not stored in the model but asked for at each read. Without services it is
        // state 0.
        return QVariant::fromValue(
            PlaybackAPI::SceneState(m_services ? m_services->sceneState(entry->id) : quint8(0)));
    case UnderMouseRole:
        return underMouse(entry->id);
    default:
        return LumekObjectListModel::data(index, role);
    }
}

// The new state passed by the signal is ignored: the view is told to read StateRole again, and
// data() then asks the services. Only the one row is reported, unlike the changes of space colour
// and order.
void SceneModel::onSceneStateChanged(quint32 sceneId, quint8)
{
    const int row = rowOf(sceneId);
    // A scene without a row has nothing to repaint.
    if (row < 0)
        return;
    emit dataChanged(index(row, 0), index(row, 0), {StateRole});
}

QString SceneModel::nameOf(Archive::ObjectId id, const Archive::ObjectBase &) const
{
    return DisplayNames::sceneName(qint32(id));
}

bool SceneModel::accepts(const Archive::ObjectBase &object) const
{
    return dynamic_cast<const Scene *>(&object);
}

Qt::ItemFlags SceneModel::addedFlags(const Entry &entry) const
{
    const auto *scene = dynamic_cast<const Scene *>(entry.object.get());
    // The Off scene gets no edit flag from here, so this model does not offer its name for
    // editing.
    return scene && scene->type == Scene::Off ? Qt::NoItemFlags : Qt::ItemIsEditable;
}

bool SceneModel::rename(const Entry &entry, const QString &text)
{
    const auto *scene = dynamic_cast<const Scene *>(entry.object.get());
    return scene && pushRename(m_services, entry.id, *scene, text, "SceneModel", "Set scene name");
}

// ---- SpaceModel

SpaceModel::SpaceModel(ObjectModelServices *services, QObject *parent)
    : LumekObjectListModel(Space::ARRAY_ID, services, parent)
{
    if (services) {
        connect(services, &ObjectModelServices::spaceColoursChanged, this, [this] { refreshRole(ColourRole); });
        // A moved or renumbered space reorders its whole subtree and the
        // spaces after it, not only its own row: sorted lists re-read all.
        connect(services, &ObjectModelServices::spaceOrderChanged, this, [this] { refreshRole(OrderRole); });
        connect(services, &ObjectModelServices::itemUnderMouseChanged, this, [this] { refreshRole(UnderMouseRole); });
    }
}

QVariant SpaceModel::data(const QModelIndex &index, int role) const
{
    const Entry *entry = entryOf(index);
    const auto *space = objectOf<Space>(index);
    if (!entry || !space)
        return QVariant();
    switch (role) {
    case Qt::DecorationRole:
        // Overrides the base decoration with an icon in the space's colour, drawn once and then
        // kept.
        return spaceIcon(entry->id);
    case Qt::EditRole:
        return space->name();
    case ColourRole:
    case OrderRole:
        // Here the object is itself the space, so its own id is passed on.
        return spaceRole(entry->id, role);
    case NumberRole:
        return QVariant::fromValue<uint>(space->id.number());
    case UnderMouseRole:
        return underMouse(entry->id);
    default:
        return LumekObjectListModel::data(index, role);
    }
}

// Answers from m_icons first. On a miss it finds the space through its row, draws the icon and
// keeps it, so painting a list again does not draw it again. The entry stays until changed() drops
// it.
QIcon SpaceModel::spaceIcon(Archive::ObjectId id) const
{
    const auto found = m_icons.find(id);
    if (found != m_icons.end())
        return found->second;
    const int row = rowOf(id);
    const auto *space = row < 0 ? nullptr : dynamic_cast<const Space *>(entryAt(row)->object.get());
    // The empty icon is not kept, so an id asked for too early still gets its icon once it has a
    // row.
    if (!space)
        return QIcon();
    const QColor colour = LumekStyle::resolveColour(QColor::fromRgba(space->colour));
    // Without a style to ask, 16 pixels is used.
    const int size = QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize) : 16;
    QIcon icon = LumekStyle::colourIcon(colour, size);
    m_icons.emplace(id, icon);
    return icon;
}

void SpaceModel::changed(const Archive::ObjectBase &older, const Archive::ObjectBase &newer)
{
    const auto *before = dynamic_cast<const Space *>(&older);
    const auto *after = dynamic_cast<const Space *>(&newer);
    // Only the colour goes into the icon, so a renamed or moved space keeps its own. Erasing is
    // enough, as the next read of the decoration draws a new one.
    if (before && after && before->colour != after->colour)
        m_icons.erase(after->objectId());
}

QString SpaceModel::nameOf(Archive::ObjectId id, const Archive::ObjectBase &) const
{
    return DisplayNames::spaceName(qint32(id));
}

bool SpaceModel::accepts(const Archive::ObjectBase &object) const
{
    return dynamic_cast<const Space *>(&object);
}

Qt::ItemFlags SpaceModel::addedFlags(const Entry &) const
{
    return Qt::ItemIsEditable;
}

bool SpaceModel::rename(const Entry &entry, const QString &text)
{
    const auto *space = dynamic_cast<const Space *>(entry.object.get());
    // The name as stored is compared and replaced, not the display name the row shows.
    return space && pushRename(m_services, entry.id, *space, text, "SpaceModel", "Set space name");
}

// ---- FixtureModelModel

FixtureModelModel::FixtureModelModel(QObject *parent) : LumekObjectListModel(34, nullptr, parent) {}

// This list has no services, so it offers none of the space or mouse roles; KeyRole is the one
// role it adds.
QVariant FixtureModelModel::data(const QModelIndex &index, int role) const
{
    const Entry *entry = entryOf(index);
    if (!entry)
        return QVariant();
    if (role == KeyRole) {
        // Fetched from the database by id instead of from the entry, so it can be missing although
        // the row exists; the key is then an invalid QVariant.
        const auto model = Archive::getObject<FixtureModel>(entry->id, 0);
        return model ? QVariant::fromValue(model->spec.key) : QVariant();
    }
    return LumekObjectListModel::data(index, role);
}

// The name comes straight from the object's spec, not through DisplayNames as for fixtures, scenes
// and spaces.
QString FixtureModelModel::nameOf(Archive::ObjectId, const Archive::ObjectBase &object) const
{
    const auto *model = dynamic_cast<const FixtureModel *>(&object);
    return model ? model->spec.name : QString();
}

bool FixtureModelModel::accepts(const Archive::ObjectBase &object) const
{
    // As in the other lists, objects of another type in the array are left out.
    return dynamic_cast<const FixtureModel *>(&object);
}
