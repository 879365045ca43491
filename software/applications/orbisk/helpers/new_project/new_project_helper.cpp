/*
 * Runs the project wizard: builds the pages, routes between them and turns the answers into a
 * LumekProjectInitialiser. The answers collect in property models and helper models owned by the
 * wizard, so pages can be visited in any order or skipped. nextPage(), finish() and cancel()
 * decide by the current page id; adding a background image is a small wizard inside the large one,
 * with its own finish and cancel. finish() does the checks and saves preferences, while
 * makeInitialiser() only reads.
 */
#include "orbisk/helpers/new_project/new_project_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_device_discovery.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library_model.h"
#include "orbisk/helpers/cloud/cloud_connection_helper_module.h"
#include "orbisk/helpers/configure_canvas/background_element_property_model.h"
#include "orbisk/helpers/configure_canvas/browse_for_canvas_image_helper_page.h"
#include "orbisk/helpers/configure_canvas/canvas_backgrounds_helper_page.h"
#include "orbisk/helpers/configure_canvas/canvas_properties_helper_page.h"
#include "orbisk/helpers/configure_canvas/edit_background_element_scene.h"
#include "orbisk/helpers/configure_canvas/set_image_clip_rect_helper_page.h"
#include "orbisk/helpers/configure_canvas/set_image_scale_helper_page.h"
#include "orbisk/helpers/controller/prepare_controller_helper_module.h"
#include "orbisk/helpers/fixture_library/fixture_model_helper_model.h"
#include "orbisk/helpers/new_project/new_project_background_element_model.h"
#include "orbisk/helpers/new_project/new_project_behaviour_page.h"
#include "orbisk/helpers/new_project/new_project_canvas_property_model.h"
#include "orbisk/helpers/new_project/new_project_controller_page.h"
#include "orbisk/helpers/project_properties/project_properties_pages.h"
#include "orbisk/helpers/set_location/choose_city_helper_page.h"
#include "orbisk/helpers/set_location/location_properties_helper_page.h"
#include "orbisk/helpers/set_location/set_location_helper_menu_page.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/shell/lumek_project_initialiser.h"

#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/node_info.h"

#include "lx_gui/operations/fixture_model_operations.h"

#include "lx_objects/fixture_keywords.h"
#include "lx_objects/flavour_definition.h"

#include <QAction>
#include <QBitArray>
#include <QSet>

namespace {

// Loading in the constructor and saving in finish() share this prefix; with different ones the
// fixture selection would not be remembered.
const QString FixturesPrefix = QStringLiteral("NewProject/Fixtures/");

} // namespace

NewProjectHelper::NewProjectHelper(LumekAppEngine *engine, QWidget *parent) : HelperWidget(parent), m_engine(engine)
{
    m_fixtures = new FixtureModelHelperModel(engine, this);
    // Without a flavour, m_features stays as constructed. The fixture pages receive it, so the
    // defaults go in before those pages are built.
    if (engine->flavour())
        engine->flavour()->applyFeatureDefaults(m_features);
    m_fixtures->loadFromSettings(FixturesPrefix);
    m_online = new OnlineFixtureLibraryModel(engine->fixtureLibrary(), engine->onlineFixtureLibrary(), this);
    // buildDevicePages() tests this pointer rather than the feature, so it has to be set before
    // that call.
    if (featureOn(RemoteSiteFeature))
        m_cloud = std::make_shared<CloudConnection>();

    using namespace HelperButton;
    m_profile = new ProjectProfilePropertyModel(this);
    m_profilePage = new ProjectProfilePropertiesPage(this, m_profile);
    addPageWith(ProfilePage, m_profilePage, Next | Finish | Cancel);
    buildFixturePages();
    buildCanvasPages();
    if (featureOn(TagsFeature)) {
        m_behaviourPage = new NewProjectBehaviourPage(this);
        addPageWith(BehaviourPage, m_behaviourPage, Back | Next | Finish | Cancel);
    }
    if (featureOn(SchedulingFeature))
        buildLocationPages();
    buildDevicePages();
    buildCheckpoints();

    // These three values start from the preferences, and finish() writes them back. The canvas
    // model must exist by now, so this follows buildCanvasPages().
    m_canvas->setValue(CanvasPropertyModel::Units, engine->preferences()->value(LumekPreferences::CanvasUnits));
    m_canvas->setValue(CanvasPropertyModel::ShowGrid,
                       engine->preferences()->value(LumekPreferences::CanvasGridVisible));
    m_canvas->setValue(CanvasPropertyModel::GridSpacing,
                       engine->preferences()->value(LumekPreferences::CanvasGridSpacing));
    // Reaching either page by any route, Back included, drops an unfinished image edit. This is
    // why finish() commits before it returns to the backgrounds page.
    connect(this, &HelperWidget::pageChanged, this, [this](HelperPageId id) {
        if (id == CanvasPage || id == BackgroundsPage)
            m_backgrounds->cancelEdit();
    });
    updatePalette();
    retranslateUi();
}

NewProjectHelper::~NewProjectHelper() = default;

void NewProjectHelper::addPageWith(HelperPageId id, HelperPage *page, HelperNavigationMask buttons, bool locked)
{
    addPage(id, page);
    page->setButtonMask(buttons);
    // Adds to the flags the page already has instead of replacing them.
    if (locked)
        page->setFlags(page->flags() | HelperPage::CheckpointsLocked);
}

void NewProjectHelper::buildFixturePages()
{
    using namespace HelperButton;
    FixtureLibrary *library = m_engine->fixtureLibrary();
    auto *start = new FixtureModelHelperStartPage(this, m_fixtures);
    addPageWith(FixtureStartPage, start, Back | Next | Finish | Cancel);
    addPageWith(GenericTypesPage, new FixtureModelHelperGenericTypesPage(this, library, m_features, m_fixtures),
                Back | Next | Finish | Cancel);
    addPageWith(SearchPage, new FixtureModelHelperSearchPage(this, library, m_features, m_fixtures),
                Back | Next | Finish | Cancel);
    // There is no Finish here: what is chosen online first has to pass through the download page,
    // which is where Next leads.
    addPageWith(OnlinePage, new FixtureModelHelperOnlinePage(this, m_online, m_features, &m_downloads),
                Back | Next | Cancel);
    auto *download = new FixtureModelHelperOnlineDownloadPage(this, m_online, &m_downloads, library,
                                                              m_engine->onlineFixtureLibrary(), m_fixtures);
    // The page offers only Cancel. It is left when the download reports completion, or through
    // cancel(), which goes back to the online page.
    addPageWith(DownloadPage, download, Cancel, true);
    connect(start, &FixtureModelHelperStartPage::activated, this, [this](const QVariant &option) {
        // The type is checked first because QVariant::value() returns a default-constructed option
        // on a mismatch, which could pass for a real choice.
        if (option.userType() != qMetaTypeId<FixtureModelHelperStartPage::Option>())
            return;
        const auto choice = option.value<FixtureModelHelperStartPage::Option>();
        if (choice == FixtureModelHelperStartPage::GenericTypes)
            setCurrentPage(GenericTypesPage);
        else if (choice == FixtureModelHelperStartPage::SearchLibrary)
            setCurrentPage(SearchPage);
        else if (choice == FixtureModelHelperStartPage::SearchOnline)
            setCurrentPage(OnlinePage);
    });
    connect(download, &AbstractHelperProgressPage::complete, this, [this] { returnToPage(FixtureStartPage); });
    connect(m_fixtures, &FixtureModelHelperModel::changed, start, &FixtureModelHelperStartPage::retranslateUi);
}

void NewProjectHelper::buildCanvasPages()
{
    using namespace HelperButton;
    // The order is fixed by the constructors: the buffer needs the canvas, and the background
    // model and the scene need the buffer.
    m_canvas = new NewProjectCanvasPropertyModel(this);
    m_buffer = new BackgroundElementPropertyModel(m_canvas, this);
    m_backgrounds = new NewProjectBackgroundElementModel(m_buffer, this);
    // Hands over the initial size; later changes arrive through the valueChanged connection below.
    m_backgrounds->setCanvasSize(m_canvas->value(CanvasPropertyModel::Size).toSize());
    m_canvas->setBackgroundModel(m_backgrounds);
    m_scene = new EditBackgroundElementScene(m_buffer, this);
    connect(m_backgrounds, &BackgroundElementModel::editStarted, this, &NewProjectHelper::onEditStarted);
    connect(m_backgrounds->action(BackgroundElementModel::EditBackgroundAction), &QAction::triggered, this,
            [this] { setCurrentPage(BackgroundsPage); });
    // Fitting needs at least one image, so the action is shown or hidden whenever the list
    // changes.
    connect(m_backgrounds, &BackgroundElementModel::elementsChanged, this, [this] {
        if (QAction *fit = m_canvas->action(CanvasPropertyModel::FitToBackgroundAction))
            fit->setVisible(m_backgrounds->count() > 0);
    });
    connect(m_canvas, &AbstractPropertyModel::valueChanged, this, [this](int32_t id, const QVariant &value) {
        if (id == CanvasPropertyModel::Size)
            m_backgrounds->setCanvasSize(value.toSize());
    });
    addPageWith(CanvasPage, new CanvasPropertiesHelperPage(this, m_canvas, m_backgrounds),
                Back | Next | Finish | Cancel);
    addPageWith(BackgroundsPage, new CanvasBackgroundsHelperPage(this, m_canvas, m_backgrounds),
                Back | Next | Finish | Cancel);
    // Browse, scale and crop work on the shared buffer, not on the list. Finish on the crop page
    // commits the image and does not create the project.
    addPageWith(BrowsePage, new BrowseForCanvasImageHelperPage(this, m_buffer), Next | Cancel, true);
    addPageWith(ScalePage, new SetImageScaleHelperPage(this, m_canvas, m_buffer, m_scene), Back | Next | Cancel, true);
    m_cropPage = new SetImageClipRectHelperPage(this, m_buffer, m_scene);
    addPageWith(CropPage, m_cropPage, Back | Finish | Cancel, true);
}

void NewProjectHelper::buildLocationPages()
{
    using namespace HelperButton;
    m_location = new LocationPropertyModel(m_engine, this);
    LocationData unset;
    // The model starts with a default location, so finishing without visiting these pages leaves
    // none chosen.
    m_location->setLocation(unset);
    auto *menu = new SetLocationHelperMenuPage(this, m_location);
    addPageWith(LocationMenuPage, menu, Back | Next | Finish | Cancel);
    m_locationMenuPage = menu;
    auto *cities = new ChooseCityHelperPage(this, m_engine);
    addPageWith(CityPage, cities, Back | Next | Finish | Cancel);
    m_cityPage = cities;
    addPageWith(LocationPage, new LocationPropertiesHelperPage(this, m_engine, m_location),
                Back | Next | Finish | Cancel);
    connect(menu, &HelperMenuPage::activated, this, [this](const QVariant &option) {
        if (!option.canConvert<SetLocationHelperMenuPage::Option>())
            return;
        const int chosen = int(option.value<SetLocationHelperMenuPage::Option>());
        if (chosen == SetLocationHelperMenuPage::ChooseCity)
            setCurrentPage(CityPage);
        else if (chosen == SetLocationHelperMenuPage::CustomLocation)
            setCurrentPage(LocationPage);
    });
    connect(cities, &ChooseCityHelperPage::citySelected, this, [this](const LocationData &location) {
        // The location is set before the page opens, so that the page shows the city's values and
        // the user can adjust them.
        m_location->setLocation(location);
        setCurrentPage(LocationPage);
    });
}

void NewProjectHelper::buildDevicePages()
{
    using namespace HelperButton;
    m_controllerPage = new NewProjectControllerPage(this, m_engine);
    addPageWith(ControllerPage, m_controllerPage, Back | Finish | Cancel);
    if (m_cloud)
        m_controllerPage->setCloudConnection(m_cloud);
    connect(m_controllerPage, &DiscoveredDeviceHelperPage::deviceChanged, this, &NewProjectHelper::onDeviceChanged);
    // The handler reads m_preparation when it runs, not now, so it may be installed before the
    // module is created on the next line.
    m_controllerPage->setNextHandler([this] { m_preparation->showChecklist(); });
    m_preparation = new PrepareControllerHelperModule(this, m_engine->nodeController());
    m_preparation->setChecklistButtonMask(Back | Finish | Cancel);
    connect(m_preparation, &PrepareControllerHelperModule::validityChanged, this, [this] {
        using namespace HelperButton;
        // Next leads to the checklist and is dropped once the controller is ready. Finish stays in
        // the mask either way; navigationMask() is what withholds it until then.
        m_controllerPage->setButtonMask(m_preparation->isReady() ? (Back | Finish | Cancel)
                                                                 : (Back | Next | Finish | Cancel));
        emit validityChanged();
    });

    if (!m_cloud)
        return;
    m_cloudModule = new CloudConnectionHelperModule(this, m_engine);
    connect(m_controllerPage, &DiscoveredControllerHelperPage::cloudConfigurationRequested, this,
            [this] { m_cloudModule->start(m_cloud); });
    // Commit and cancel both lead back to the controller page, but only commit takes over the
    // connection set up in the module.
    m_cloudModule->setCommitHandler([this] {
        onCloudConfigured();
        returnToPage(ControllerPage);
        return false;
    });
    m_cloudModule->setCancelHandler([this] {
        returnToPage(ControllerPage);
        return false;
    });
}

// The conditions mirror those under which the constructor adds the pages; a checkpoint without its
// page would lead nowhere. With both features off, the list is profile, fixtures, canvas and
// device.
void NewProjectHelper::buildCheckpoints()
{
    QList<HelperPageId> ids{ProfilePage, FixtureStartPage, CanvasPage};
    if (featureOn(TagsFeature))
        ids << BehaviourPage;
    if (featureOn(SchedulingFeature))
        ids << LocationMenuPage;
    ids << ControllerPage;
    setCheckpoints(ids);
}

HelperPageId NewProjectHelper::currentPageId() const
{
    // Gives -1 as long as no page has been shown.
    const auto &history = pageHistory();
    return history.empty() ? -1 : history.back().id;
}

bool NewProjectHelper::start()
{
    // A wizard already under way stays on its page; only the first start opens the profile.
    if (!currentPage())
        setCurrentPage(ProfilePage);
    return true;
}

void NewProjectHelper::onEditStarted()
{
    // For the first image the history is replaced, so that the backgrounds page lies behind the
    // browse page although the user never opened it. The canvas page is then no longer in the
    // history, so cancel() cannot count on returning to it.
    if (m_backgrounds->count() > 0)
        setCurrentPage(BrowsePage);
    else
        setPageHistory({BackgroundsPage, BrowsePage});
}

void NewProjectHelper::onDeviceChanged(const NodeKey &key)
{
    m_controllerSerial = key.serial;
    const NodeInfo info = m_engine->nodeController()->nodeInfo(key);
    // A controller counts as reachable with either a network address or a cloud device id.
    // Otherwise the value is 0, whatever capacity its info names. makeInitialiser() passes this
    // value on as controllerType.
    const bool reachable = !info.address.ip().isNull() || !info.cloud.deviceId.isEmpty();
    m_controllerValue = reachable ? info.config.patchCapacity : 0;
    m_preparation->setNodeKey(key);
}

void NewProjectHelper::onCloudConfigured()
{
    m_cloud = m_cloudModule->connection();
    // Discovery needs both a signed-in user and a chosen site; with either one empty, it is
    // switched off.
    if (m_cloud && !m_cloud->userId().isEmpty() && !m_cloud->siteId().isEmpty())
        m_cloudDiscovery = std::make_unique<CloudDeviceDiscovery>(m_cloud.get(), m_engine->nodeController());
    else
        m_cloudDiscovery.reset();
    m_controllerPage->setCloudConnection(m_cloud);
}

void NewProjectHelper::nextPage(HelperPageId current)
{
    switch (current) {
    case ProfilePage:
        setCurrentPage(FixtureStartPage);
        break;
    // All three pages lead on to the canvas, since the selection is held in m_fixtures and none of
    // them has to be completed.
    case FixtureStartPage:
    case GenericTypesPage:
    case SearchPage:
        setCurrentPage(CanvasPage);
        break;
    case OnlinePage:
        setCurrentPage(DownloadPage);
        break;
    case CanvasPage:
    case BackgroundsPage:
        // Pages of disabled features do not exist and are stepped over: with tags off and
        // scheduling on, the canvas leads straight to the location menu.
        setCurrentPage(featureOn(TagsFeature)         ? BehaviourPage
                       : featureOn(SchedulingFeature) ? LocationMenuPage
                                                      : ControllerPage);
        break;
    case BrowsePage:
        // A scale relates pixels to a length, so a canvas without a unit goes directly to
        // cropping.
        setCurrentPage(lengthUnitOf(m_canvas->value(CanvasPropertyModel::Units)) != Tarnix::UnitNone ? ScalePage
                                                                                                    : CropPage);
        break;
    case ScalePage:
        setCurrentPage(CropPage);
        break;
    case BehaviourPage:
        setCurrentPage(featureOn(SchedulingFeature) ? LocationMenuPage : ControllerPage);
        break;
    case LocationMenuPage:
        // "Skip this" clears a site chosen before.
        m_location->setLocation(LocationData());
        setCurrentPage(ControllerPage);
        break;
    // Next is labelled "Custom..." here and opens the location page without a city; the location
    // model keeps what it holds.
    case CityPage:
        setCurrentPage(LocationPage);
        break;
    case LocationPage:
        setCurrentPage(ControllerPage);
        break;
    default:
        break;
    }
}

QString NewProjectHelper::finishButtonText() const { return tr("Create Project"); }

QString NewProjectHelper::checkpointTitle(HelperPageId id) const
{
    switch (id) {
    case ProfilePage: return tr("Profile");
    case FixtureStartPage: return tr("Fixtures");
    case CanvasPage: return tr("Canvas");
    case BehaviourPage: return tr("Behaviour");
    case LocationMenuPage: return tr("Location");
    case ControllerPage: return tr("Device");
    default: return QString();
    }
}

QString NewProjectHelper::checkpointDescription(HelperPageId id) const
{
    switch (id) {
    case ProfilePage: return tr("Set the project profile");
    case FixtureStartPage: return tr("Select the fixtures you are using");
    case CanvasPage: return tr("Set up the canvas");
    case BehaviourPage: return tr("Decide what influences changes in lighting");
    case LocationMenuPage: return tr("Set where the project is located");
    case ControllerPage: return tr("Select the output device");
    default: return QString();
    }
}

HelperNavigationMask NewProjectHelper::navigationMask() const
{
    using namespace HelperButton;
    // Finish is withheld only on the controller page. Earlier pages offer it regardless, and
    // finish() then catches an unprepared controller. The pointer test covers the time before
    // buildDevicePages().
    if (currentPageId() == ControllerPage && m_preparation && !m_preparation->isReady())
        return Next;
    return Next | Finish;
}

int NewProjectHelper::functionCount() const
{
    return countFunctions(m_engine->fixtureLibrary(), m_fixtures->keys(FixtureModelHelperModel::Added));
}

// Counts distinct function names over all given fixture models, then adds the fixed number of
// built-in places. Indices that share a name count once, and keys the library does not know add
// nothing.
int NewProjectHelper::countFunctions(const FixtureLibrary *library, const QList<FixtureModelKey> &keys)
{
    QSet<QString> names;
    if (library) {
        // The union of the used indices first: each name is looked at once,
        // however many types share it.
        QBitArray all;
        QBitArray used;
        for (const FixtureModelKey &key : keys) {
            const FixtureModel *model = library->findModelData(key);
            if (!model)
                continue;
            VastelOperations::modelFunctionIndexes(used, *model);
            // Brings both arrays to the longer length before the union. If all has 10 bits and
            // used has 24, all grows to 24 with the new bits cleared.
            if (used.size() > all.size())
                all.resize(used.size());
            else if (used.size() < all.size())
                used.resize(all.size());
            all |= used;
        }
        const std::vector<Function> &functions = library->functions();
        // Bounded by both sizes, so an index past the library's function list is ignored.
        for (int index = 0; index < all.size() && size_t(index) < functions.size(); ++index) {
            if (all.testBit(index))
                names.insert(functions[size_t(index)].name());
        }
    }
    // Built-in functions take their places whether or not a fixture uses them, so their names are
    // removed first to avoid counting them twice. Three names, one of them built in, give 2 +
    // BuiltInFunctionPlaces.
    for (const StandardFunction &builtIn : STANDARD_FUNCTIONS)
        names.remove(builtIn.name);
    return names.size() + BuiltInFunctionPlaces;
}

bool NewProjectHelper::confirmFunctionLimit()
{
    const QVariant answer = showQuestionOverlay(
        this, tr("A project cannot be created with the selected fixtures"),
        tr("Creating this project would exceed the maximum supported number of functions."),
        {{tr("Edit fixture selection"), 0, false}, {tr("Deselect all fixtures"), 4, true}});
    // An invalid answer counts as "no", so the fixtures are deselected only by an explicit choice.
    return answer.isValid() && answer.toBool();
}

// Returns true only when the project can be created. Each refusal returns false after moving to
// the page where the user can put things right.
bool NewProjectHelper::finish()
{
    if (currentPageId() == CropPage) {
        m_backgrounds->commitEdit();
        // The backgrounds page is normally in the history; if returning to it fails, it is opened
        // as a new step.
        if (!returnToPage(BackgroundsPage))
            setCurrentPage(BackgroundsPage);
        return false;
    }
    // What the profile editors show counts, also before they lost focus;
    // they show the model otherwise, so taking them changes nothing else.
    m_profilePage->propertyWidget()->takeEdits();
    // A count equal to the limit is still accepted.
    if (functionCount() > FunctionLimit) {
        if (!confirmFunctionLimit()) {
            if (!returnToPage(FixtureStartPage))
                setCurrentPage(FixtureStartPage);
            return false;
        }
        m_fixtures->deselectAllUnused();
    }
    // Finish can be pressed on earlier pages, so the controller may never have been looked at.
    if (!m_preparation->confirmReady()) {
        setCurrentPage(ControllerPage);
        return false;
    }
    // Saving comes after the last check: a refused attempt leaves the stored selection and
    // preferences untouched.
    m_fixtures->saveToSettings(FixturesPrefix);
    LumekPreferences *preferences = m_engine->preferences();
    preferences->setValue(LumekPreferences::CanvasUnits, int(lengthUnitOf(m_canvas->value(CanvasPropertyModel::Units))));
    preferences->setValue(LumekPreferences::CanvasGridVisible, m_canvas->value(CanvasPropertyModel::ShowGrid));
    preferences->setValue(LumekPreferences::CanvasGridSpacing, m_canvas->value(CanvasPropertyModel::GridSpacing));
    return true;
}

// Inside the download or image steps, cancelling only leaves that step and returns false. On any
// other page it returns true.
bool NewProjectHelper::cancel()
{
    switch (currentPageId()) {
    case DownloadPage:
        returnToPage(OnlinePage);
        return false;
    case BrowsePage:
    case ScalePage:
    case CropPage: {
        // Without images there is nothing to show on the backgrounds page, so the user lands on
        // the canvas page.
        const HelperPageId back = m_backgrounds->count() > 0 ? BackgroundsPage : CanvasPage;
        if (!returnToPage(back))
            setCurrentPage(back);
        return false;
    }
    default:
        return true;
    }
}

// Collects the answers into a new object that the caller owns. Nothing in the wizard changes, and
// parts whose pages were not built get default values.
std::unique_ptr<LumekProjectInitialiser> NewProjectHelper::makeInitialiser() const
{
    auto made = std::make_unique<LumekProjectInitialiser>();
    made->projectName = m_profile->value(ProjectProfilePropertyModel::ProjectName).toString();
    made->author = m_profile->value(ProjectProfilePropertyModel::Author).toString();
    made->notes = m_profile->value(ProjectProfilePropertyModel::Notes).toString();

    made->lengthUnit = quint16(lengthUnitOf(m_canvas->value(CanvasPropertyModel::Units)));
    made->canvasSettings.size = m_canvas->value(CanvasPropertyModel::Size).toSize();
    made->canvasSettings.showGrid = m_canvas->value(CanvasPropertyModel::ShowGrid).toBool();
    made->canvasSettings.gridSpacing = m_canvas->value(CanvasPropertyModel::GridSpacing).toUInt();

    made->backgroundElements = m_backgrounds->takeElements();

    if (m_behaviourPage) {
        // Fills the presets from slot 0 in ascending order of kind: ticking 4 and 3 stores 3, then
        // 4. With six cards, at most six slots are written.
        int index = 0;
        for (const quint8 kind : m_behaviourPage->checkedKinds())
            made->tagSetPresets[index++] = kind;
    }

    made->location = m_location ? m_location->location() : LocationData();

    const FixtureLibrary *library = m_engine->fixtureLibrary();
    for (const FixtureModelKey &key : m_fixtures->keys(FixtureModelHelperModel::Added)) {
        // An added model that the library cannot find is still listed, with a null uuid.
        const FixtureLibraryEntry *entry = library ? library->findEntry(key) : nullptr;
        made->fixtureModels.push_back({key, entry ? entry->uuid : QUuid()});
    }

    // Null when the remote-site feature is off.
    made->cloudConnection = m_cloud;
    made->controllerName = m_controllerSerial;
    made->controllerType = int(m_controllerValue);
    return made;
}

void NewProjectHelper::retranslateUi()
{
    setHeaderText(tr("Create a new project"));
    m_cropPage->setFinishButtonText(tr("Commit"));
    // The location and city pages and the cloud module depend on features and may be null; the
    // crop page and the preparation module always exist.
    if (m_locationMenuPage)
        m_locationMenuPage->setNextButtonText(tr("Skip this"));
    if (m_cityPage)
        m_cityPage->setNextButtonText(tr("Custom..."));
    m_backgrounds->retranslateActions();
    if (m_cloudModule)
        m_cloudModule->retranslate();
    m_preparation->retranslate();
    HelperWidget::retranslateUi();
}

// The constructor calls this too, so the background model, the buffer and the scene must be built
// before that.
void NewProjectHelper::updatePalette()
{
    m_backgrounds->updatePalette();
    m_buffer->updatePalette();
    m_scene->setCanvasBrush(palette().brush(QPalette::Base));
}
