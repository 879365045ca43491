#include "orbisk/shell/lumek_project_initialiser.h"

#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/cloud/project_cloud_link.h"
#include "orbisk/commands/operations/scene_operations.h"

#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/fixture_sampler.h"
#include "lx_objects/function.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/layout.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/project_cloud_connection.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/scene.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/universe.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "lx_gui/operations/fixture_model_operations.h"
#include "lx_gui/operations/tag_set_builder.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/settings/preferences.h"
#include "tarnix_core/util/warning_sink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <QMap>
#include <QPointF>

namespace {

constexpr Archive::ArrayId FunctionArray = 1;
constexpr Archive::ArrayId FixtureModelArray = 34;
constexpr Archive::ObjectId FirstNewFunction = 32;
constexpr quint16 SkippedManufacturer = 800;
constexpr quint16 RenumberedManufacturer = 100;
constexpr int DaliFeature = 5;
constexpr Archive::ArrayId ScheduleViewStateArray = 35;

// The shared operations of the commands work on the current database; the
// new one is not current yet while the framework prepares it.
class CurrentDatabaseScope
{
public:
    explicit CurrentDatabaseScope(uint32_t dbId) : m_previous(Archive::currentDatabaseId())
    {
        Archive::setCurrentDatabase(dbId);
    }
    ~CurrentDatabaseScope()
    {
        try {
            Archive::setCurrentDatabase(m_previous);
        } catch (...) {
            Archive::setCurrentDatabase(Archive::NoId);
        }
    }
    CurrentDatabaseScope(const CurrentDatabaseScope &) = delete;
    CurrentDatabaseScope &operator=(const CurrentDatabaseScope &) = delete;

private:
    uint32_t m_previous;
};

template <class T> Archive::ObjectPtr<T> addAt(Archive::ObjectId &id, T *made, uint32_t dbId)
{
    Archive::ObjectPtr<Archive::ObjectBase> object(static_cast<Archive::ObjectBase *>(made), 0, 0);
    Archive::addObject(Archive::ArrayOf<T>::value, id, object, dbId);
    return Archive::ObjectPtr<T>(object);
}

template <class T> Archive::ObjectPtr<T> addFree(T *made, uint32_t dbId)
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    return addAt(id, made, dbId);
}

// What applying carries from one step to the next.
struct ApplyContext
{
    uint32_t dbId = 0;
    const FlavourDefinition *edition = nullptr;
    const FixtureLibrary *library = nullptr;
    Archive::ObjectId nextFunction = FirstNewFunction;
    QMap<quint32, quint32> functionIds;
    quint32 renumbered = 0;
};

Archive::ObjectId existingFunctionNamed(const QString &name, uint32_t dbId)
{
    for (auto cursor = Archive::latestObjects(FunctionArray, dbId); cursor.next();) {
        const auto *function = dynamic_cast<const Function *>(cursor.current().get());
        if (function && function->name() == name)
            return function->objectId();
    }
    return Archive::INVALID_OBJECT;
}

void mapFunction(ApplyContext &context, quint32 index)
{
    if (context.functionIds.contains(index))
        return;
    const std::vector<Function> &functions = context.library->functions();
    // An index the library does not list stays unmapped, as the model
    // operations leave it.
    if (index >= functions.size())
        return;
    const Function &libraryFunction = functions[index];
    Archive::ObjectId id = existingFunctionNamed(libraryFunction.name(), context.dbId);
    if (id == Archive::INVALID_OBJECT) {
        id = context.nextFunction++;
        Archive::ObjectPtr<Archive::ObjectBase> function(
            static_cast<Archive::ObjectBase *>(new Function(libraryFunction.name(), libraryFunction.categories())), 0,
            0);
        Archive::addObject(FunctionArray, id, function, context.dbId);
    }
    context.functionIds.insert(index, id);
}

void addFixtureModel(ApplyContext &context, const FixtureModelRef &reference)
{
    const FixtureModel *found = context.library->findModelDataByRef(reference);
    if (!found || found->spec.key.manufacturerId() == SkippedManufacturer)
        return;
    QBitArray used;
    VastelOperations::modelFunctionIndexes(used, *found);
    for (int index = 0; index < used.size(); ++index)
        if (used.testBit(index))
            mapFunction(context, quint32(index));

    FixtureModel *copy = found->clone();
    const FixtureModelKey key = copy->spec.key;
    if (key.manufacturerId() == RenumberedManufacturer && !key.isLibraryKey()) {
        copy->spec.key = FixtureModelKey(RenumberedManufacturer, quint16(context.renumbered % 1024), 0);
        ++context.renumbered;
    }
    copy->remapFunctionIds(context.functionIds);
    Archive::ObjectPtr<Archive::ObjectBase> object(static_cast<Archive::ObjectBase *>(copy), 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(FixtureModelArray, id, object, context.dbId);
}

void addFirstSpace(const ApplyContext &context, const LumekProjectInitialiser &initialiser, qint32 fadeTime)
{
    const uint32_t db = context.dbId;
    auto *made = new Space;
    made->id = UserObjectId(1, initialiser.spaceName);
    const QSize size = initialiser.canvasSettings.size;
    made->setOutline(QPolygonF(QVector<QPointF>{QPointF(0, 0), QPointF(size.width(), 0),
                                                QPointF(size.width(), size.height()), QPointF(0, size.height())}));

    const Archive::ObjectPtr<PixelMatrix> matrix = addFree(new PixelMatrix, db);
    Archive::ObjectId samplerId = matrix->objectId();
    addAt(samplerId, new FixtureSampler, db);
    made->pixelMatrixId = matrix->objectId();

    Archive::ObjectId spaceId = 0;
    const Archive::ObjectPtr<Space> space = addAt(spaceId, made, db);

    auto *layoutMade = new Layout;
    layoutMade->id = UserObjectId(1, QString());
    layoutMade->canvas = initialiser.canvasSettings;
    layoutMade->spaceId = space->objectId();
    Archive::ObjectId layoutId = 0;
    const Archive::ObjectPtr<Layout> layout = addAt(layoutId, layoutMade, db);

    const auto resources =
        Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
    std::map<QString, QUuid> stored;
    QStringList missing;
    for (const BackgroundElement &description : initialiser.backgroundElements) {
        // A file gone since it was chosen is left out: the project gets no
        // element that points at nothing.
        if (!description.name.isEmpty() && !QFileInfo(description.name).isFile()) {
            missing.append(QDir::toNativeSeparators(description.name));
            continue;
        }
        BackgroundElement *made = description.clone();
        if (!description.name.isEmpty() && resources) {
            // The wizard's ids only told its own elements of one file apart;
            // the project's resource is the file itself.
            made->imageId = QUuid();
            made->name.clear();
            QUuid uuid = stored.count(description.name) ? stored[description.name] : QUuid();
            QString fileName = description.name;
            made->setImage(uuid, fileName, *resources);
            stored[description.name] = made->imageId;
        }
        const Archive::ObjectPtr<BackgroundElement> element = addFree(made, db);
        layout->canvas.backgroundElements.append(element->objectId());
    }
    if (!missing.isEmpty()) {
        showWarning({QString(),
                     QCoreApplication::translate("LumekProjectInitialiser",
                                                 "Some background images could not be found."),
                     QCoreApplication::translate("LumekProjectInitialiser",
                                                 "The project was created without these images: %1")
                         .arg(missing.join(QStringLiteral(", ")))});
    }

    const Archive::ObjectPtr<Scene> scene = Archive::addNewObject<Scene>(db);
    scene->type = Scene::Off;
    scene->location = SpaceLocation();
    scene->location.spaceId = space->objectId();
    const Archive::ObjectPtr<StaticScene> staticScene = Archive::addNewObject<StaticScene>(db);
    scene->contentId = staticScene->objectId();
    LumekOperations::setStaticSceneFadeTime(staticScene->objectId(), fadeTime);
}

void applyRemoteSite(const ApplyContext &context, const CloudConnection &connection)
{
    if (const auto properties = Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, context.dbId)) {
        properties->cloudOriginDomain = QString::fromUtf8(connection.originDomain());
        properties->cloudApiHost = connection.apiHost();
        properties->cloudSiteName = connection.siteName();
        properties->cloudSiteId = connection.siteId();
    }
    // The copy with its login stays in memory: the record is never stored.
    const Archive::ObjectPtr<Archive::ObjectBase> edited =
        Archive::editObject(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, context.dbId);
    if (auto *record = dynamic_cast<ProjectCloudConnection *>(edited.get()))
        record->connection = std::make_shared<CloudConnectionLink>(std::shared_ptr<CloudConnection>(connection.clone()));
}

void addUniverse(const ApplyContext &context, quint16 kind, quint32 number)
{
    UniverseKey key;
    key.kind = kind;
    key.number = number;
    addFree(new Universe(0, key), context.dbId);
}

void addFirstController(const ApplyContext &context, const LumekProjectInitialiser &initialiser)
{
    auto *made = new Controller;
    made->setKind(7);
    made->setChannelCapacity(quint32(initialiser.controllerType));
    made->setSecondWord(1);
    made->setNameFor(0, initialiser.controllerName);

    const Archive::ObjectPtr<GuiFeatures> features(
        Archive::getLatestObject(0, GuiFeatures::OBJECT_ID, context.dbId));
    if (features && features->getFeature(DaliFeature) != GuiFeatures::Disabled) {
        const Archive::ObjectPtr<DaliInterface> dali = addFree(new DaliInterface, context.dbId);
        addUniverse(context, UniverseKey::Dali, dali->objectId());
        made->setDaliInterfaceId(dali->objectId());
    }
    Archive::ObjectId controllerId = 0;
    addAt(controllerId, made, context.dbId);
    addUniverse(context, UniverseKey::Dmx, 0);
    addUniverse(context, UniverseKey::Dmx, 1);
}

void addTagSets(const ApplyContext &context, const LumekProjectInitialiser &initialiser,
                const LumekProjectInitialiser::TagSetPresetBuilder &build)
{
    if (!build)
        return;
    const std::vector<quint32> &colours = LumekProjectInitialiser::tagSetColours();
    quint32 index = 0;
    for (const auto &entry : initialiser.tagSetPresets) {
        // A kind without a preset still takes its place in the numbering.
        const quint32 i = index++;
        const Archive::ObjectPtr<TagSet> tagSet = build(context.edition, context.dbId, entry.second);
        if (!tagSet)
            continue;
        tagSet->id.setNumber(i + 1);
        tagSet->colour = colours[i % colours.size()];
        const Archive::ObjectPtr<Archive::ObjectBase> edited =
            Archive::editObject(ScheduleViewStateArray, ScheduleViewState::OBJECT_ID, context.dbId);
        if (auto *view = dynamic_cast<ScheduleViewState *>(edited.get()))
            view->setTagSetVisible(tagSet->objectId(), true);
    }
}

} // namespace

LumekProjectInitialiser::LumekProjectInitialiser()
{
    canvasSettings.canvasColour = 0;
    canvasSettings.gridColour = 0;
    canvasSettings.gridSpacing = 250;
}

LumekProjectInitialiser::~LumekProjectInitialiser() = default;

const std::vector<quint32> &LumekProjectInitialiser::tagSetColours()
{
    return ::tagSetColours();
}

void LumekProjectInitialiser::apply(uint32_t dbId, const LumekProjectInitialiser &initialiser,
                                    const FlavourDefinition *edition, const FixtureLibrary &library,
                                    const Preferences &preferences, const TagSetPresetBuilder &buildTagSet)
{
    const CurrentDatabaseScope current(dbId);
    ApplyContext context;
    context.dbId = dbId;
    context.edition = edition;
    context.library = &library;

    initialiseNewProject(dbId, initialiser);
    if (const auto properties = Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, dbId)) {
        properties->resourceFlags = 38;
        properties->networkPrimaryController = 0;
    }

    for (const FixtureModelRef &reference : initialiser.fixtureModels)
        addFixtureModel(context, reference);

    const qint32 fadeTime = preferences.value(LumekPreferences::DefaultFadeTime).toInt() / 10;
    addFirstSpace(context, initialiser, fadeTime);

    if (initialiser.cloudConnection)
        applyRemoteSite(context, *initialiser.cloudConnection);

    addFirstController(context, initialiser);
    addTagSets(context, initialiser, buildTagSet);
}
