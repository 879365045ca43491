/*
 * Gathers the properties of the shown scenes into cells that a property page can read, and turns
 * edits into commands on the undo manager. Data comes in through refresh(), which picks the
 * scenes, reads them from the archive, stores the results in members and emits a change for what
 * differs. value(), flags() and updateActions() answer from those members alone, so they are only
 * as fresh as the last refresh(). setValue() and the actions never write to a scene themselves:
 * they push a command, and the new state reaches the cells when a change handler calls refresh()
 * again.
 */
#include "orbisk/property_models/scene_property_model.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/operations/scene_operations.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/timeline_length_command.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/property_models/canvas_property_model.h"

#include "lx_objects/display_names.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/scene.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <QAction>
#include <QCoreApplication>

#include <optional>

namespace {

// Starting sizes for the id sets, not limits, since the sets grow with the ids put in them.
constexpr uint32_t SceneBits = 150;
constexpr uint32_t StaticSceneBits = 150;
constexpr uint32_t TimelineBits = 150;

// The context here must stay equal to the one in the QT_TRANSLATE_NOOP marks below, or the lookup
// finds no translation and returns the source text.
QString sceneTr(const char *text) { return QCoreApplication::translate("AbstractPropertyModel", text); }

// One row per action this model creates itself. The tag action has no row: it comes from the
// services and its slot in m_actions stays null, so a row for it would make retranslateActions()
// work on a null action.
struct SceneActionText
{
    int id;
    const char *text;
    const char *description;
};

// Holds marked source texts only. They are translated each time retranslateActions() runs, so a
// change of language needs no change here.
const SceneActionText sceneActionTexts[] = {
    {ScenePropertyModel::DeleteAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Delete"),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Delete the selected scene")},
    {ScenePropertyModel::EditAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Edit..."),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Edit the selected scene")},
    {ScenePropertyModel::CropAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Crop to content"),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Set timeline duration to last placed preset")},
};

// These readers are handed to SetPropertyCommand beside the matching setter. Visibility and
// recordability are plain fields, so they need a function that can be pointed to.
QString sceneStoredName(const Scene &scene) { return scene.name(); }
bool sceneStoredVisible(const Scene &scene) { return scene.visible; }
bool sceneStoredRecordable(const StaticScene &scene) { return scene.recordable; }

// Sets grow as ids come; two sets are the same when they hold the same ids.
bool sceneSameIds(const bitvector &a, const bitvector &b)
{
    // Walks both sets in step, so sets of different capacity still compare equal when their ids
    // match.
    auto i = a.find_first();
    auto j = b.find_first();
    while (i != bitvector::npos && j != bitvector::npos) {
        if (i != j)
            return false;
        i = a.find_next(i);
        j = b.find_next(j);
    }
    // The loop also ends when just one set runs out. With {3, 7} and {3}, both pass 3, then i is 7
    // and j is npos, so the result is false.
    return i == bitvector::npos && j == bitvector::npos;
}

// A milliseconds value as it travels, or nothing for a value that is none:
// a wrong value must not become a fade of 0.
std::optional<std::chrono::milliseconds> sceneMillisecondsOf(const QVariant &value)
{
    if (value.userType() == Tarnix::millisecondsMetaType())
        return value.value<std::chrono::milliseconds>();
    // Any other type goes through a number conversion: "1500" becomes 1500 ms, while "abc" clears
    // ok and gives nothing.
    bool ok = false;
    const qlonglong count = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::chrono::milliseconds(count);
}

// Gives an invalid QVariant unless the scenes agree on one value, so fades of 2000 and 3000 ms
// show as no value rather than as either of them.
template <class T> QVariant sceneMsValue(const PropertyCell<T> &cell)
{
    return cell.state() == PropertyCell<T>::One ? QVariant::fromValue(std::chrono::milliseconds(cell.value()))
                                                 : QVariant();
}

} // namespace

// Copies the services and builds the actions, but reads no scene. The cells stay empty and the
// actions disabled until the first refresh().
ScenePropertyModel::ScenePropertyModel(const ScenePropertyServices &services, QObject *parent)
    : AbstractPropertyModel(parent), GuiFeatureListener(services.features), m_services(services),
      m_shown(SceneBits), m_staticScenes(StaticSceneBits), m_dynamicTimelines(TimelineBits),
      m_sceneTimelines(TimelineBits)
{
    Tarnix::millisecondsMetaType();
    // All slots are cleared first because the loop below skips TagScenesAction, whose slot stays
    // null for good.
    for (QAction *&action : m_actions)
        action = nullptr;
    for (int id : {DeleteAction, EditAction, CropAction}) {
        m_actions[size_t(id)] = new QAction(this);
        m_actions[size_t(id)]->setEnabled(false);
    }
    m_actions[DeleteAction]->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    m_actions[CropAction]->setVisible(false);
    // The handlers read m_shown when triggered, not when connected, so they act on the scenes of
    // the latest refresh().
    connect(m_actions[DeleteAction], &QAction::triggered, this, [this] {
        if (m_shown.any())
            push(std::make_unique<DeleteSceneCommand>(m_shown, m_services.engine));
    });
    connect(m_actions[EditAction], &QAction::triggered, this, [this] {
        if (m_shown.count() == 1 && m_services.editScene)
            m_services.editScene(Archive::ObjectId(m_shown.find_first()));
    });
    connect(m_actions[CropAction], &QAction::triggered, this, &ScenePropertyModel::cropToContent);
    retranslateActions();
    reloadIcons();
    // A change of the watched feature arrives at featuresChanged(), which runs updateActions()
    // without reading the scenes again.
    if (services.features)
        watchFeature(TagsFeature, true);
}

ScenePropertyModel::~ScenePropertyModel() = default;

LumekSelectionManager *ScenePropertyModel::selection() const
{
    return m_services.selection ? m_services.selection() : nullptr;
}

// Without a selection manager this is an empty set, so callers need no null check.
bitvector ScenePropertyModel::selectedScenes() const
{
    LumekSelectionManager *manager = selection();
    return manager ? manager->selection(Scene::ARRAY_ID) : bitvector(SceneBits);
}

Archive::ObjectId ScenePropertyModel::editedScene() const
{
    return m_services.editedScene ? m_services.editedScene() : Archive::INVALID_OBJECT;
}

// Returns false when there is no undo manager, and the command is then destroyed without being
// run. setValue() passes this result on to its caller.
bool ScenePropertyModel::push(std::unique_ptr<ArchiveCommand> command)
{
    LumekUndoManager *manager = m_services.undo ? m_services.undo() : nullptr;
    return manager && manager->push(std::move(command));
}

std::vector<int32_t> ScenePropertyModel::properties() const
{
    // LayoutSize is left out of the list, although value() answers for it and onLayoutChanged()
    // announces it.
    return {Name, Number, Space, X, Y, FadeTime, TimelineLength, Visible, Recordable};
}

// The tag action belongs to someone else and may be null, so callers have to check the result, as
// updateActions() does.
QAction *ScenePropertyModel::action(int32_t id) const
{
    switch (id) {
    case DeleteAction:
    case EditAction:
    case CropAction:
        return m_actions[size_t(id)];
    case TagScenesAction:
        return m_services.tagScenesAction ? m_services.tagScenesAction() : nullptr;
    default:
        return nullptr;
    }
}

void ScenePropertyModel::retranslateActions()
{
    for (const SceneActionText &texts : sceneActionTexts)
        setActionTexts(m_actions[size_t(texts.id)], sceneTr(texts.text), sceneTr(texts.description));
}

void ScenePropertyModel::reloadIcons()
{
    m_actions[DeleteAction]->setIcon(themeIcon(QStringLiteral("delete")));
    m_actions[EditAction]->setIcon(themeIcon(QStringLiteral("edit")));
}

QVariant ScenePropertyModel::value(int32_t id) const
{
    // A length is given only when timeline scenes are shown without static or dynamic ones.
    // flags() tests the same condition for TimelineLength, so the two must change together.
    const bool onlyTimelines = m_sceneTimelines.any() && m_staticScenes.none() && m_dynamicTimelines.none();
    switch (id) {
    case Name: return cellValue(m_name);
    case Number: return cellValue(m_number);
    case Space: return cellValue(m_space);
    // An Off scene among the shown ones blanks the position, visibility and recordable values,
    // even if the cells hold a single value.
    case X: return m_containsOff ? QVariant() : cellValue(m_x);
    case Y: return m_containsOff ? QVariant() : cellValue(m_y);
    case FadeTime: return sceneMsValue(m_fadeTime);
    case TimelineLength: return onlyTimelines ? sceneMsValue(m_length) : QVariant();
    case Visible: return m_containsOff ? QVariant() : cellValue(m_visible);
    case Recordable: return m_containsOff ? QVariant() : cellValue(m_recordable);
    case LayoutSize: return m_layoutSize;
    default: return QVariant();
    }
}

AbstractPropertyModel::Flags ScenePropertyModel::flags(int32_t id) const
{
    // The qualifier is needed: inside this class plain Visible is the property id 7, which hides
    // the base class flag of the same name.
    const Flags shown(AbstractPropertyModel::Visible);
    const Flags both = Flags(Enabled) | shown;
    const bool off = m_kind.holds(Scene::Off);
    Flags result = both;
    switch (id) {
    case Name:
        // DefaultValue is an extra bit of this model, 0x100, added to the usual flags to mark a
        // name that is a default one.
        if (m_defaultName.holds(true))
            result = both | Flags(Flag(DefaultValue));
        break;
    case Number:
        // Differing numbers are shown but cannot be edited; setValue() likewise takes a number for
        // a single scene only.
        if (m_number.state() == PropertyCell<quint32>::Several)
            result = shown;
        break;
    case Space:
        result = shown;
        break;
    case X:
    case Y:
        // Coordinates can be edited only when the shown scenes share one space. With scenes in two
        // spaces the fields stay visible but disabled.
        result = m_space.state() == PropertyCell<quint32>::One ? both : shown;
        if (off)
            result &= ~shown;
        break;
    case FadeTime:
        if (m_containsOff)
            result = shown;
        else if (m_staticScenes.none() && m_dynamicTimelines.none())
            result = Flags(Enabled);
        break;
    case TimelineLength:
        // Enabled without the visible flag hides the length as soon as a static or dynamic scene
        // is shown too, or when there is no timeline scene.
        if (!(m_sceneTimelines.any() && m_staticScenes.none() && m_dynamicTimelines.none()))
            result = Flags(Enabled);
        break;
    case Visible:
    case Recordable:
        result = Flags(Enabled);
        break;
    default:
        break;
    }
    // Comes after the switch so that it overrides each case: one Off scene among the shown ones
    // disables all properties.
    if (m_containsOff)
        result &= ~Flags(Enabled);
    return result;
}

bool ScenePropertyModel::setValue(int32_t id, const QVariant &value)
{
    switch (id) {
    case Name: {
        if (!value.canConvert<QString>())
            return false;
        const QString text = value.toString();
        // Empty text is accepted only when the shown scenes have one name in common. With
        // differing names it is refused, so a blank editor cannot wipe them all.
        if (text.isEmpty() && m_name.state() != PropertyCell<QString>::One)
            return false;
        return push(std::make_unique<SetPropertyCommand<Scene, QString, const QString &>>(
            sceneTr("Set Scene Name"), objectIdsOf(m_shown), text, &Scene::setName, &sceneStoredName, true, -1));
    }
    case Number: {
        bool ok = false;
        const quint32 number = value.toUInt(&ok);
        if (!ok || m_shown.count() != 1)
            return false;
        return push(std::make_unique<SetSceneNumberCommand>(Archive::ObjectId(m_shown.find_first()), number,
                                                            QCoreApplication::translate("QObject", "Set Scene Number")));
    }
    case X:
    case Y: {
        bool ok = false;
        const double coordinate = value.toDouble(&ok);
        if (!ok)
            return false;
        const bitvector scenes = selectedScenes();
        // One axis is set at a time, and nullopt tells the command that no value is given for the
        // other.
        return push(id == X ? std::make_unique<SetScenePositionCommand>(scenes, coordinate, std::nullopt)
                            : std::make_unique<SetScenePositionCommand>(scenes, std::nullopt, coordinate));
    }
    case FadeTime: {
        const auto fade = sceneMillisecondsOf(value);
        if (!fade)
            return false;
        return push(std::make_unique<SetSceneFadeTimeCommand>(selectedScenes(), *fade));
    }
    case TimelineLength: {
        const auto length = sceneMillisecondsOf(value);
        // The range is checked on the 64-bit count, before the cast to qint32 below could cut it.
        // 0 and MAX_LENGTH are both accepted.
        if (!length || length->count() < 0 || length->count() > Timeline::MAX_LENGTH)
            return false;
        return push(std::make_unique<SetTimelineLengthCommand>(m_sceneTimelines, qint32(length->count())));
    }
    case Visible:
        if (!value.canConvert<bool>())
            return false;
        return push(std::make_unique<SetPropertyCommand<Scene, bool, bool>>(
            sceneTr("Set Scene Visible"), objectIdsOf(m_shown), value.toBool(), &Scene::setVisible, &sceneStoredVisible,
            true));
    case Recordable:
        if (!value.canConvert<bool>() || m_staticScenes.none())
            return false;
        // The flag lives on the StaticScene objects, so the command gets their content ids and not
        // the scene ids in m_shown.
        return push(std::make_unique<SetPropertyCommand<StaticScene, bool, bool>>(
            sceneTr("Set Scene Recordable"), objectIdsOf(m_staticScenes), value.toBool(), &StaticScene::setRecordable,
            &sceneStoredRecordable, true));
    default:
        return false;
    }
}

// Sets the length of the single shown timeline to its last time point. It checks the count and the
// object again, since the timeline may be gone by the time the action fires.
void ScenePropertyModel::cropToContent()
{
    if (m_sceneTimelines.count() != 1)
        return;
    const Archive::ObjectId timelineId = Archive::ObjectId(m_sceneTimelines.find_first());
    const auto timeline = Archive::getObject<Timeline>(timelineId, 0);
    if (timeline)
        push(std::make_unique<SetTimelineLengthCommand>(timelineId, timeline->lastTimePoint()));
}

void ScenePropertyModel::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    // Changes that touch no scene ids are skipped, which spares a full read of the scenes.
    if (deselected.containsArray(Scene::ARRAY_ID) || selected.containsArray(Scene::ARRAY_ID))
        refresh();
}

void ScenePropertyModel::onScenesChanged()
{
    // With nothing selected and no scene in the editor there is nothing to read again, so the
    // change is ignored.
    if (selectedScenes().any() || editedScene() != Archive::INVALID_OBJECT)
        refresh();
}

void ScenePropertyModel::onLayoutChanged()
{
    if (takeCanvasSize(m_layoutSize))
        emitValueChanged(LayoutSize);
}

// Works in three steps: choose the scenes, collect their values in local cells, then compare these
// with the members. Each cell is stored just before its own signals, so a listener that reads the
// property back gets the new value.
void ScenePropertyModel::refresh()
{
    const Archive::ObjectId edited = editedScene();
    const auto editedObject =
        edited == Archive::INVALID_OBJECT ? Archive::ObjectPtr<Scene>() : Archive::getObject<Scene>(edited, 0);
    // The scene in the editor wins over the selection, but only if it exists and its type is not
    // above Scene::Off. This relies on the order of the type values, so a new type must be placed
    // with care.
    if (editedObject && editedObject->type <= Scene::Off) {
        m_shown = bitvector(SceneBits);
        m_shown.setBit(edited, true);
    } else {
        m_shown = selectedScenes();
    }

    // The old sets are kept because the members are rebuilt in the loop, and the comparisons at
    // the end need both states.
    const bitvector oldStatic = m_staticScenes;
    const bitvector oldDynamic = m_dynamicTimelines;
    const bitvector oldTimelines = m_sceneTimelines;
    m_staticScenes = bitvector(StaticSceneBits);
    m_dynamicTimelines = bitvector(TimelineBits);
    m_sceneTimelines = bitvector(TimelineBits);
    // Each cell starts empty and takes one value per scene. Equal values leave it at One,
    // differing values turn it to Several.
    PropertyCell<quint8> kind;
    PropertyCell<QString> name;
    PropertyCell<bool> defaultName, visible, recordable;
    PropertyCell<quint32> number, space;
    PropertyCell<double> x, y;
    PropertyCell<qint64> fadeTime, length;
    bool containsOff = false;
    bool croppable = false;

    for (Archive::ObjectId id : objectIdsOf(m_shown)) {
        const auto scene = Archive::getObject<Scene>(id, 0);
        if (!scene) {
            // A selection may still name a scene deleted in the same commit.
            m_shown.reset(id);
            continue;
        }
        kind.add(scene->type);
        bool isDefault = false;
        name.add(DisplayNames::sceneName(qint32(id), false, &isDefault));
        defaultName.add(isDefault);
        // An Off scene adds no number, so a selection of Off scenes alone leaves the cell empty.
        if (scene->type != Scene::Off)
            number.add(scene->id.number());
        visible.add(scene->visible);
        space.add(scene->location.spaceId);
        x.add(scene->location.position.x());
        y.add(scene->location.position.y());
        switch (scene->type) {
        case Scene::Static:
        case Scene::Off: {
            // An Off scene stays out of m_staticScenes, which keeps it out of recordable edits,
            // but its static content is still read for the fade time below.
            if (scene->type == Scene::Off)
                containsOff = true;
            else
                m_staticScenes.setBit(scene->contentId, true);
            const auto staticScene = Archive::getObject<StaticScene>(scene->contentId, 0);
            if (staticScene) {
                // The stored fade counts in steps of 10 ms, while the cell holds milliseconds: a
                // stored 250 becomes 2500.
                fadeTime.add(qint64(staticScene->look.fadeTime()) * 10);
                if (scene->type == Scene::Static)
                    recordable.add(staticScene->recordable);
            }
            break;
        }
        case Scene::Dynamic: {
            m_dynamicTimelines.setBit(scene->contentId, true);
            const auto timeline = Archive::getObject<Timeline>(scene->contentId, 0);
            const auto fade = timeline ? LumekOperations::dynamicSceneFadeTime(*timeline) : std::nullopt;
            // A dynamic scene without a fade to report adds nothing, so it does not turn the fade
            // of the other scenes into Several.
            if (fade)
                fadeTime.add(qint64(quint32(*fade & 0xFFFFFFFFu)));
            break;
        }
        case Scene::TimelineScene: {
            m_sceneTimelines.setBit(scene->contentId, true);
            const auto timeline = Archive::getObject<Timeline>(scene->contentId, 0);
            if (timeline) {
                const qint32 end = timeline->lastTimePoint();
                length.add(timeline->properties().getLength());
                // Cropping has to change something: with a length of 60000, a last point at 45000
                // qualifies, while 60000 or 0 does not. One such timeline is enough here;
                // updateActions() adds the check that it is the only one.
                croppable = croppable || (end >= 1 && end != timeline->properties().getLength());
            }
            break;
        }
        default:
            break;
        }
    }

    // Before any emission: flags() and value() read it for the listeners,
    // and the values it hides or shows are told again when it changes.
    const bool offChanged = containsOff != m_containsOff;
    m_containsOff = containsOff;
    if (kind != m_kind) {
        m_kind = kind;
        for (int32_t id : {Name, Number, Space, X, Y, FadeTime, Visible, Recordable})
            emitFlagsChanged(id);
    }
    if (name != m_name || defaultName != m_defaultName) {
        m_name = name;
        m_defaultName = defaultName;
        emitValueChanged(Name);
        emitFlagsChanged(Name);
    }
    if (number != m_number) {
        m_number = number;
        emitValueChanged(Number);
        emitFlagsChanged(Number);
    }
    if (space != m_space) {
        m_space = space;
        emitValueChanged(Space);
        // flags() enables X and Y by the state of the space cell, so both need a new look when the
        // space changes.
        emitFlagsChanged(X);
        emitFlagsChanged(Y);
    }
    if (x != m_x || offChanged) {
        m_x = x;
        emitValueChanged(X);
    }
    if (y != m_y || offChanged) {
        m_y = y;
        emitValueChanged(Y);
    }
    if (fadeTime != m_fadeTime) {
        m_fadeTime = fadeTime;
        emitValueChanged(FadeTime);
    }
    if (length != m_length) {
        m_length = length;
        emitValueChanged(TimelineLength);
    }
    if (visible != m_visible || offChanged) {
        m_visible = visible;
        emitValueChanged(Visible);
    }
    if (recordable != m_recordable || offChanged) {
        m_recordable = recordable;
        emitValueChanged(Recordable);
    }
    // A change of the static scenes already announces FadeTime, so the dynamic ones are compared
    // only otherwise and the signal is not sent twice.
    if (!sceneSameIds(oldStatic, m_staticScenes)) {
        emitFlagsChanged(Recordable);
        emitFlagsChanged(FadeTime);
    } else if (!sceneSameIds(oldDynamic, m_dynamicTimelines)) {
        emitFlagsChanged(FadeTime);
    }
    if (!sceneSameIds(oldTimelines, m_sceneTimelines))
        emitFlagsChanged(TimelineLength);
    m_croppable = croppable;
    // Must come last, as it reads m_croppable, m_containsOff and the sets filled above.
    updateActions();
}

// Uses stored state only, so it can also run on a feature change between two refreshes.
void ScenePropertyModel::updateActions()
{
    const size_t shown = m_shown.count();
    // Deleting takes any number of scenes, editing exactly one, and a single Off scene among them
    // blocks both.
    m_actions[DeleteAction]->setEnabled(shown >= 1 && !m_containsOff);
    m_actions[EditAction]->setEnabled(shown == 1 && !m_containsOff);
    if (!m_services.features || !featureAvailable(TagsFeature)) {
        if (QAction *tagScenes = action(TagScenesAction))
            tagScenes->setVisible(shown >= 1 && !m_containsOff);
    }
    // Cropping acts on one timeline only: offered only when it can act.
    const bool crop = m_croppable && m_sceneTimelines.count() == 1;
    m_actions[CropAction]->setVisible(crop);
    m_actions[CropAction]->setEnabled(crop);
}
