/*
 * Builds the walkthroughs, decides when each may start and creates its steps one at a time.
 * createWalkthroughCatalogue makes the walkthrough objects, each with an availability that listens
 * to a named state of the engine's state machine and, for some, to arrays of the open project. A
 * start goes through CatalogueWalkthrough::createSequence, which asks the availability first and
 * then lets the concrete class make its Sequence. That sequence turns a step index into a step
 * through a list of factories. States are looked up in constructors and not again, so they must
 * exist before the catalogue is made.
 */
#include "orbisk/widgets/walkthroughs/walkthrough_catalogue.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/walkthroughs/canvas_steps.h"
#include "orbisk/widgets/walkthroughs/wizard_steps.h"

#include "lx_objects/scene.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAbstractState>
#include <QCoreApplication>

namespace {

// Array ids within the project database: they select what is counted, watched or deselected below.
// They must match the ids the archive uses, since nothing here checks them.
constexpr quint32 catalogueFixtureModels = 34;
constexpr quint32 catalogueFixtureInstances = 4;
constexpr quint32 catalogueSpaces = 45;
constexpr quint32 catalogueTags = 47;
constexpr quint32 catalogueScenes = 48;

// Null when the engine or its state machine is absent, so callers test the result before
// connecting to it or reading it.
QAbstractState *catalogueState(LumekAppEngine *engine, const char *name)
{
    return engine && engine->stateMachine() ? engine->stateMachine()->state(QString::fromLatin1(name)) : nullptr;
}

// 0 for a database that is gone: the count is asked of a project that may
// be closing.
quint32 catalogueCount(quint32 arrayId, quint32 dbId)
{
    // With no project open there is no database to ask, so the archive is not called at all.
    if (dbId == Archive::NoId)
        return 0;
    try {
        return Archive::arrayObjectCount(arrayId, dbId);
    } catch (const Archive::archive_exception &) {
        // A failed count reads as an empty array, which makes the walkthrough unavailable instead
        // of letting the exception reach a signal handler.
        return 0;
    }
}

// Counts by walking the scenes, because the plain array count would include those of type Off.
// Three scenes of which one is Off give 2.
qint64 catalogueSceneCount(quint32 dbId)
{
    qint64 count = 0;
    try {
        for (auto cursor = Archive::objects<Scene>(dbId); cursor.next();)
            if (cursor->type != Scene::Off)
                ++count;
    } catch (const Archive::archive_exception &) {
        // A partial count is thrown away: if the cursor fails after two scenes, the result is 0
        // and not 2.
        return 0;
    }
    return count;
}

// Each instantiation has the signature of StepFactory, so a step type can be listed as a plain
// function pointer. Listing it constructs nothing; the step is made when the pointer is called.
template <class Step> std::unique_ptr<WalkthroughStep> catalogueStep(LumekAppEngine *engine)
{
    return std::make_unique<Step>(engine);
}

using StepFactory = std::unique_ptr<WalkthroughStep> (*)(LumekAppEngine *);

// Runs the one factory at the given index and leaves the others uncalled. This matters because
// step constructors may search for widgets that earlier steps bring up.
std::unique_ptr<WalkthroughStep> catalogueStepAt(LumekAppEngine *engine, qint64 index,
                                                 std::initializer_list<StepFactory> steps)
{
    // The sign is tested before the cast to size_t, where a negative index would wrap to a huge
    // value. With five factories, indexes 0 to 4 give a step, and -1 or 5 gives null.
    if (index < 0 || size_t(index) >= steps.size())
        return nullptr;
    return (*(steps.begin() + index))(engine);
}

} // namespace

// The state is looked up once. If it is not found, m_select stays null, nothing is connected and
// isAvailable() remains false for the life of the object.
SelectStateAvailability::SelectStateAvailability(LumekAppEngine *engine)
    : m_select(catalogueState(engine, "Select"))
{
    if (m_select) {
        connect(m_select, &QAbstractState::entered, this, &SelectStateAvailability::announce);
        connect(m_select, &QAbstractState::exited, this, &SelectStateAvailability::announce);
    }
}

bool SelectStateAvailability::isAvailable() const { return m_select && m_select->active(); }

// The database id starts as NoId and is read on entry to ProjectOpen, not here. The object
// therefore has to exist before a project opens in order to pick that project up.
ProjectArrayAvailability::ProjectArrayAvailability(LumekAppEngine *engine, quint32 arrayId)
    : SelectStateAvailability(engine), m_arrayId(arrayId), m_dbId(Archive::NoId)
{
    if (QAbstractState *open = catalogueState(engine, "ProjectOpen")) {
        connect(open, &QAbstractState::entered, this, &ProjectArrayAvailability::projectOpened);
        connect(open, &QAbstractState::exited, this, &ProjectArrayAvailability::projectClosed);
    }
}

// Defined here because the header only forward-declares ArrayTransponder, and unique_ptr needs the
// complete type to delete it.
ProjectArrayAvailability::~ProjectArrayAvailability() = default;

// Moves the watch to the database that is current now. The id is stored first, since both the new
// transponder and isAvailable() depend on it.
void ProjectArrayAvailability::projectOpened()
{
    m_dbId = Archive::currentDatabaseId();
    // The old watch goes even if the new id turns out to be NoId, so no transponder is left on an
    // earlier database.
    m_transponder.reset();
    if (m_dbId != Archive::NoId) {
        m_transponder = std::make_unique<Archive::ArrayTransponder>(m_arrayId, m_dbId);
        // Capturing this is sound because the transponder is a member and is destroyed with the
        // object. Any change to the array leads to a fresh count through announce().
        m_transponder->callback = [this](const Archive::ArrayChangeSignal &) { announce(); };
    }
    announce();
}

// Ends the watch before forgetting the id, then announces. With the id at NoId, isAvailable()
// answers false without touching a database that is closing.
void ProjectArrayAvailability::projectClosed()
{
    m_transponder.reset();
    m_dbId = Archive::NoId;
    announce();
}

// The array is counted again on each call and nothing is cached, so an array going from 0 objects
// to 1 shows at once. The id test comes first to spare the query when no project is open.
bool ProjectArrayAvailability::isAvailable() const
{
    return m_dbId != Archive::NoId && catalogueCount(m_arrayId, m_dbId) != 0 &&
           SelectStateAvailability::isAvailable();
}

AddFixtureAvailability::AddFixtureAvailability(LumekAppEngine *engine)
    : ProjectArrayAvailability(engine, catalogueFixtureModels)
{
}

PatchFixtureAvailability::PatchFixtureAvailability(LumekAppEngine *engine)
    : ProjectArrayAvailability(engine, catalogueFixtureInstances)
{
}

// Like ProjectArrayAvailability, this learns its database on entry to ProjectOpen. It derives from
// the simpler base because it watches two arrays and must leave Off scenes out of the count.
TagSceneWalkthrough::Availability::Availability(LumekAppEngine *engine)
    : SelectStateAvailability(engine), m_dbId(Archive::NoId)
{
    if (QAbstractState *open = catalogueState(engine, "ProjectOpen")) {
        connect(open, &QAbstractState::entered, this, [this] { projectOpened(); });
        connect(open, &QAbstractState::exited, this, [this] { projectClosed(); });
    }
}

TagSceneWalkthrough::Availability::~Availability() = default;

// Rebuilds both watches for the current database. The two callbacks differ: a scene change goes
// through a recount that may stay silent, while a tag change announces directly because tags are
// counted afresh in isAvailable().
void TagSceneWalkthrough::Availability::projectOpened()
{
    m_dbId = Archive::currentDatabaseId();
    m_scenes.reset();
    m_tags.reset();
    if (m_dbId != Archive::NoId) {
        m_scenes = std::make_unique<Archive::ArrayTransponder>(catalogueScenes, m_dbId);
        m_scenes->callback = [this](const Archive::ArrayChangeSignal &) { recountScenes(); };
        m_tags = std::make_unique<Archive::ArrayTransponder>(catalogueTags, m_dbId);
        m_tags->callback = [this](const Archive::ArrayChangeSignal &) { announce(); };
    }
    // recountScenes() announces only if the count differs from the stored one. The announce()
    // after it covers a project whose count is the same, so opening a project with 3 scenes after
    // a close, 0 to 3, announces twice.
    recountScenes();
    announce();
}

// Both watches end before the id and count are cleared. Zeroing the count makes the next project's
// recount start from a known value.
void TagSceneWalkthrough::Availability::projectClosed()
{
    m_scenes.reset();
    m_tags.reset();
    m_dbId = Archive::NoId;
    m_sceneCount = 0;
    announce();
}

// Keeps the scene count in m_sceneCount so that isAvailable() need not walk the scenes each time
// it is asked.
void TagSceneWalkthrough::Availability::recountScenes()
{
    const qint64 count = m_dbId == Archive::NoId ? 0 : catalogueSceneCount(m_dbId);
    // Edits that leave the count alone, such as a rename or a new Off scene, stop here. A change
    // from 2 to 3 is still announced, although both counts satisfy isAvailable().
    if (count == m_sceneCount)
        return;
    m_sceneCount = count;
    announce();
}

// Combines the cached scene count with a live tag count. The scene part is therefore only as fresh
// as the last recountScenes().
bool TagSceneWalkthrough::Availability::isAvailable() const
{
    return m_dbId != Archive::NoId && m_sceneCount != 0 && catalogueCount(catalogueTags, m_dbId) != 0 &&
           SelectStateAvailability::isAvailable();
}

// Takes ownership of the availability and hands it to the base. The engine is kept as a plain
// pointer, is not owned, and is passed on to each sequence.
CatalogueWalkthrough::CatalogueWalkthrough(LumekAppEngine *engine,
                                           std::unique_ptr<WalkthroughAvailability> availability)
    : Walkthrough(std::move(availability)), m_engine(engine)
{
}

// The single gate in front of newSequence(). Callers must expect null, which means the walkthrough
// cannot start at present.
std::unique_ptr<WalkthroughSequence> CatalogueWalkthrough::createSequence()
{
    // A walkthrough without an availability counts as available.
    if (availability() && !availability()->isAvailable())
        return nullptr;
    return newSequence();
}

// stepCount has to equal the number of factories in the subclass's createStep(), because an index
// past that list yields null. The two strings are stored as pointers and not copied, so they must
// outlive the sequence; the callers here pass literals.
CatalogueSequence::CatalogueSequence(LumekAppEngine *engine, qint64 stepCount, bool navigable, const char *context,
                                     const char *title)
    : WalkthroughSequence(stepCount, navigable ? 1 : 0), m_engine(engine), m_context(context), m_title(title)
{
}

// Translated at each call, so the title follows the translators installed at that moment.
QString CatalogueSequence::title() const { return QCoreApplication::translate(m_context, m_title); }

// "Add a fixture"

namespace {
// The macro marks the text for extraction but leaves just the literal, without its context. Each
// Sequence constructor has to pass the same context again, and it must match the class name that
// tr() uses, or the walkthrough and its run would look up different translations.
const char *const addFixtureTitle = QT_TRANSLATE_NOOP("AddFixtureWalkthrough", "Add a fixture");
const char *const addSceneTitle = QT_TRANSLATE_NOOP("AddSceneWalkthrough", "Add a scene");
const char *const addSpaceTitle = QT_TRANSLATE_NOOP("AddSpaceWalkthrough", "Add a space");
const char *const addTagTitle = QT_TRANSLATE_NOOP("AddTagWalkthrough", "Add a tag set");
const char *const guiTourTitle = QT_TRANSLATE_NOOP("GuiTourWalkthrough", "Tour the UI");
const char *const patchFixtureTitle = QT_TRANSLATE_NOOP("PatchFixtureWalkthrough", "Patch a fixture");
const char *const scheduleEventTitle = QT_TRANSLATE_NOOP("ScheduleEventWalkthrough", "Schedule an event");
const char *const tagSceneTitle = QT_TRANSLATE_NOOP("TagSceneWalkthrough", "Tag scenes");
} // namespace

// The availability asks for at least one object in the fixture model array, besides the Select
// state.
AddFixtureWalkthrough::AddFixtureWalkthrough(LumekAppEngine *engine)
    : CatalogueWalkthrough(engine, std::make_unique<AddFixtureAvailability>(engine))
{
}

// The id is parsed from its string on the first call and reused afterwards.
QUuid AddFixtureWalkthrough::uuid() const
{
    static const QUuid id(QStringLiteral("{77AA0E0D-5E1F-4DE5-89FA-1EE2DB263B10}"));
    return id;
}

QString AddFixtureWalkthrough::title() const { return tr("Add a fixture"); }

std::unique_ptr<WalkthroughSequence> AddFixtureWalkthrough::newSequence()
{
    return std::make_unique<Sequence>(m_engine);
}

// Five steps, matching the five factories in createStep(). The false turns navigation off, as in
// the other sequences apart from the UI tour.
AddFixtureWalkthrough::Sequence::Sequence(LumekAppEngine *engine)
    : CatalogueSequence(engine, 5, false, "AddFixtureWalkthrough", addFixtureTitle)
{
}

void AddFixtureWalkthrough::Sequence::begin() { prepareCanvasWalkthrough(m_engine, true); }

// Index 0 gives ShowPainterWidget and index 4 gives FinishFixturePainter. The list order is the
// order of the walkthrough, so inserting a step also means raising the count in the constructor.
std::unique_ptr<WalkthroughStep> AddFixtureWalkthrough::Sequence::createStep(qint64 index)
{
    return catalogueStepAt(m_engine, index,
                           {catalogueStep<ShowPainterWidget>, catalogueStep<ShowFixtureLibrary>,
                            catalogueStep<SelectFixtureType>, catalogueStep<AddFixture>,
                            catalogueStep<FinishFixturePainter>});
}

// "Add a scene"

AddSceneWalkthrough::AddSceneWalkthrough(LumekAppEngine *engine)
    : CatalogueWalkthrough(engine, std::make_unique<AddSceneAvailability>(engine))
{
}

QUuid AddSceneWalkthrough::uuid() const
{
    static const QUuid id(QStringLiteral("{DB6B7A89-1D48-4533-82EA-E20586F520DC}"));
    return id;
}

QString AddSceneWalkthrough::title() const { return tr("Add a scene"); }

std::unique_ptr<WalkthroughSequence> AddSceneWalkthrough::newSequence()
{
    return std::make_unique<Sequence>(m_engine);
}

AddSceneWalkthrough::Sequence::Sequence(LumekAppEngine *engine)
    : CatalogueSequence(engine, 4, false, "AddSceneWalkthrough", addSceneTitle)
{
}

void AddSceneWalkthrough::Sequence::begin() { prepareCanvasWalkthrough(m_engine, true); }

// The last index, 3, adds the scene. There is no finishing step here, unlike the fixture and space
// walkthroughs.
std::unique_ptr<WalkthroughStep> AddSceneWalkthrough::Sequence::createStep(qint64 index)
{
    return catalogueStepAt(m_engine, index,
                           {catalogueStep<ShowPainterWidget>, catalogueStep<ShowSceneLibrary>,
                            catalogueStep<ActivateScenePainter>, catalogueStep<AddScene>});
}

// "Add a space"

AddSpaceWalkthrough::AddSpaceWalkthrough(LumekAppEngine *engine)
    : CatalogueWalkthrough(engine, std::make_unique<AddSpaceAvailability>(engine))
{
}

QUuid AddSpaceWalkthrough::uuid() const
{
    static const QUuid id(QStringLiteral("{146F029F-8EB6-4B64-8EA4-B993CE54C1AB}"));
    return id;
}

QString AddSpaceWalkthrough::title() const { return tr("Add a space"); }

std::unique_ptr<WalkthroughSequence> AddSpaceWalkthrough::newSequence()
{
    return std::make_unique<Sequence>(m_engine);
}

AddSpaceWalkthrough::Sequence::Sequence(LumekAppEngine *engine)
    : CatalogueSequence(engine, 4, false, "AddSpaceWalkthrough", addSpaceTitle)
{
}

void AddSpaceWalkthrough::Sequence::begin() { prepareCanvasWalkthrough(m_engine, true); }

// Index 1 goes straight to the space painter, without the library step that the fixture and scene
// walkthroughs have at that position.
std::unique_ptr<WalkthroughStep> AddSpaceWalkthrough::Sequence::createStep(qint64 index)
{
    return catalogueStepAt(m_engine, index,
                           {catalogueStep<ShowPainterWidget>, catalogueStep<ActivateSpacePainter>,
                            catalogueStep<AddRectangularSpace>, catalogueStep<FinishSpacePainter>});
}

// "Add a tag set"

AddTagWalkthrough::AddTagWalkthrough(LumekAppEngine *engine)
    : CatalogueWalkthrough(engine, std::make_unique<Availability>(engine))
{
}

QUuid AddTagWalkthrough::uuid() const
{
    static const QUuid id(QStringLiteral("{BF616192-1D3C-48DF-A9AB-65EC83DE732B}"));
    return id;
}

QString AddTagWalkthrough::title() const { return tr("Add a tag set"); }

std::unique_ptr<WalkthroughSequence> AddTagWalkthrough::newSequence() { return std::make_unique<Sequence>(m_engine); }

// This sequence does not override begin(), so no canvas preparation is requested before its first
// step.
AddTagWalkthrough::Sequence::Sequence(LumekAppEngine *engine)
    : CatalogueSequence(engine, 5, false, "AddTagWalkthrough", addTagTitle)
{
}

// SelectBehaviour and ConfigureTagSet search for the tag wizard in their constructors. They must
// be created after OpenConfigureTagsHelper has done its work, or they would find no wizard to
// follow.
std::unique_ptr<WalkthroughStep> AddTagWalkthrough::Sequence::createStep(qint64 index)
{
    return catalogueStepAt(m_engine, index,
                           {catalogueStep<RaiseControlTab>, catalogueStep<OpenConfigureTagsHelper>,
                            catalogueStep<AddTagSet>, catalogueStep<SelectBehaviour>,
                            catalogueStep<ConfigureTagSet>});
}

// "Tour the UI"

GuiTourWalkthrough::GuiTourWalkthrough(LumekAppEngine *engine)
    : CatalogueWalkthrough(engine, std::make_unique<Availability>(engine))
{
}

QUuid GuiTourWalkthrough::uuid() const
{
    static const QUuid id(QStringLiteral("{9D1F2A2D-F578-429B-8C94-90E72396DBF6}"));
    return id;
}

QString GuiTourWalkthrough::title() const { return tr("Tour the UI"); }

std::unique_ptr<WalkthroughSequence> GuiTourWalkthrough::newSequence() { return std::make_unique<Sequence>(m_engine); }

// The one sequence that passes true for navigable, which reaches the base class as 1.
GuiTourWalkthrough::Sequence::Sequence(LumekAppEngine *engine)
    : CatalogueSequence(engine, 6, true, "GuiTourWalkthrough", guiTourTitle)
{
}

void GuiTourWalkthrough::Sequence::begin() { prepareGuiTour(m_engine); }

// Six highlighting steps, indexes 0 to 5, in the order in which the tour presents the parts of the
// window.
std::unique_ptr<WalkthroughStep> GuiTourWalkthrough::Sequence::createStep(qint64 index)
{
    return catalogueStepAt(m_engine, index,
                           {catalogueStep<HighlightCanvas>, catalogueStep<HighlightBrowser>,
                            catalogueStep<HighlightProperties>, catalogueStep<HighlightTools>,
                            catalogueStep<HighlightSimulation>, catalogueStep<HighlightHome>});
}

// "Patch a fixture"

PatchFixtureWalkthrough::PatchFixtureWalkthrough(LumekAppEngine *engine)
    : CatalogueWalkthrough(engine, std::make_unique<PatchFixtureAvailability>(engine))
{
}

QUuid PatchFixtureWalkthrough::uuid() const
{
    static const QUuid id(QStringLiteral("{6BB33B3E-13DC-4AB2-BE8A-475D75E75BC0}"));
    return id;
}

QString PatchFixtureWalkthrough::title() const { return tr("Patch a fixture"); }

std::unique_ptr<WalkthroughSequence> PatchFixtureWalkthrough::newSequence()
{
    return std::make_unique<Sequence>(m_engine);
}

PatchFixtureWalkthrough::Sequence::Sequence(LumekAppEngine *engine)
    : CatalogueSequence(engine, 2, false, "PatchFixtureWalkthrough", patchFixtureTitle)
{
}

// Passes false where the fixture, scene and space sequences pass true.
void PatchFixtureWalkthrough::Sequence::begin() { prepareCanvasWalkthrough(m_engine, false); }

// Two steps in a fixed order: the drag at index 0, then the drop at index 1.
std::unique_ptr<WalkthroughStep> PatchFixtureWalkthrough::Sequence::createStep(qint64 index)
{
    return catalogueStepAt(m_engine, index, {catalogueStep<DragFixture>, catalogueStep<DropFixturesOnPatch>});
}

// "Schedule an event"

ScheduleEventWalkthrough::ScheduleEventWalkthrough(LumekAppEngine *engine)
    : CatalogueWalkthrough(engine, std::make_unique<ScheduleEventAvailability>(engine))
{
}

QUuid ScheduleEventWalkthrough::uuid() const
{
    static const QUuid id(QStringLiteral("{6C036C85-071A-4B45-83F0-E13DB1FF9B9A}"));
    return id;
}

QString ScheduleEventWalkthrough::title() const { return tr("Schedule an event"); }

std::unique_ptr<WalkthroughSequence> ScheduleEventWalkthrough::newSequence()
{
    return std::make_unique<Sequence>(m_engine);
}

ScheduleEventWalkthrough::Sequence::Sequence(LumekAppEngine *engine)
    : CatalogueSequence(engine, 3, false, "ScheduleEventWalkthrough", scheduleEventTitle)
{
}

// Shares its opening step with the tag set and scene tagging walkthroughs; a change to
// RaiseControlTab affects all three.
std::unique_ptr<WalkthroughStep> ScheduleEventWalkthrough::Sequence::createStep(qint64 index)
{
    return catalogueStepAt(m_engine, index,
                           {catalogueStep<RaiseControlTab>, catalogueStep<OpenScheduleHelper>,
                            catalogueStep<AddEvent>});
}

// "Tag scenes"

TagSceneWalkthrough::TagSceneWalkthrough(LumekAppEngine *engine)
    : CatalogueWalkthrough(engine, std::make_unique<Availability>(engine))
{
}

QUuid TagSceneWalkthrough::uuid() const
{
    static const QUuid id(QStringLiteral("{E35361A4-ECD3-41C7-911F-3EC449BA4193}"));
    return id;
}

QString TagSceneWalkthrough::title() const { return tr("Tag scenes"); }

std::unique_ptr<WalkthroughSequence> TagSceneWalkthrough::newSequence() { return std::make_unique<Sequence>(m_engine); }

TagSceneWalkthrough::Sequence::Sequence(LumekAppEngine *engine)
    : CatalogueSequence(engine, 4, false, "TagSceneWalkthrough", tagSceneTitle)
{
}

// One selection change for both arrays: the lock holds the first back.
void TagSceneWalkthrough::Sequence::begin()
{
    LumekSelectionManager *selection = m_engine ? m_engine->selectionManager() : nullptr;
    // Leaves before lock() is called, so this path cannot leave the selection locked.
    if (!selection)
        return;
    selection->lock();
    selection->clearSelection(catalogueScenes);
    selection->clearSelection(catalogueSpaces);
    selection->unlock();
}

std::unique_ptr<WalkthroughStep> TagSceneWalkthrough::Sequence::createStep(qint64 index)
{
    return catalogueStepAt(m_engine, index,
                           {catalogueStep<RaiseControlTab>, catalogueStep<OpenSceneTaggingHelper>,
                            catalogueStep<SelectScene>, catalogueStep<SetSceneTags>});
}

// Each walkthrough owns its availability, and the caller owns the walkthroughs. The engine pointer
// is shared by all of them and by their sequences, so the engine has to outlive the catalogue and
// any sequence made from it.
std::vector<std::unique_ptr<Walkthrough>> createWalkthroughCatalogue(LumekAppEngine *engine)
{
    std::vector<std::unique_ptr<Walkthrough>> catalogue;
    catalogue.push_back(std::make_unique<AddFixtureWalkthrough>(engine));
    catalogue.push_back(std::make_unique<AddSceneWalkthrough>(engine));
    catalogue.push_back(std::make_unique<AddSpaceWalkthrough>(engine));
    catalogue.push_back(std::make_unique<AddTagWalkthrough>(engine));
    catalogue.push_back(std::make_unique<GuiTourWalkthrough>(engine));
    catalogue.push_back(std::make_unique<PatchFixtureWalkthrough>(engine));
    catalogue.push_back(std::make_unique<ScheduleEventWalkthrough>(engine));
    catalogue.push_back(std::make_unique<TagSceneWalkthrough>(engine));
    return catalogue;
}
