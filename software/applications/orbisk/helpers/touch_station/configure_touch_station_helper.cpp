/*
 * Runs the wizard that sets theme, skin, pages and settings of touch stations, either existing
 * ones or one that start() creates first. The pages work on a property model and two coordinators,
 * which are shared between them and bound to the same station set. Page signals and nextPage()
 * move between the main steps and their detail pages, while finish() either returns from a detail
 * page or commits the three models in turn. Any change of the station set has to reach all three
 * models and then setUpProjectStepNavigation(), because the station's model class decides which
 * step is the last.
 */
#include "orbisk/helpers/touch_station/configure_touch_station_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/helpers/touch_station/page_model_coordinator.h"
#include "orbisk/helpers/touch_station/project_pages_pages.h"
#include "orbisk/helpers/touch_station/select_pages_for_space_page.h"
#include "orbisk/helpers/touch_station/select_theme_page.h"
#include "orbisk/helpers/touch_station/skin_pages.h"
#include "orbisk/helpers/touch_station/station_settings_page.h"
#include "orbisk/helpers/touch_station/theme_model_coordinator.h"
#include "orbisk/helpers/touch_station/touch_page_types.h"
#include "orbisk/helpers/touch_station/welcome_options_page.h"
#include "orbisk/models/theme_library_model.h"
#include "orbisk/property_models/touch_station_property_model.h"
#include "orbisk/widgets/password_widget.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_gui/operations/station_operations.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/selection/selection_manager.h"
#include "tarnix_core/util/edit_hooks.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace {

QString touchStationTr(const char *text)
{
    // The lookup context is fixed to "HelperWidget", so translations of this wizard's texts have
    // to be filed under that context and not under the class name.
    return QCoreApplication::translate("HelperWidget", text);
}

// Notes whether any edit failed while it lives: the commits report their
// failures through the application's error hooks, which still get them.
class TouchStationFailureWatch
{
public:
    // The current hooks are copied before the body replaces them. The copies serve twice: the new
    // hooks forward to them, and the destructor puts them back.
    TouchStationFailureWatch() : m_archive(EditHooks::archiveError()), m_other(EditHooks::otherError())
    {
        EditHooks::archiveError() = [this](const QString &text, const Archive::archive_exception &error) {
            m_failed = true;
            // A hook may be empty, and calling an empty std::function throws
            // std::bad_function_call, hence the test before forwarding.
            if (m_archive)
                m_archive(text, error);
        };
        EditHooks::otherError() = [this](const QString &text) {
            m_failed = true;
            if (m_other)
                m_other(text);
        };
    }
    ~TouchStationFailureWatch()
    {
        // Puts back the hooks found at construction. Watches must therefore end in the reverse
        // order of their creation, as nested scopes do; otherwise an older watch's lambda could be
        // reinstalled after that watch is gone.
        EditHooks::archiveError() = m_archive;
        EditHooks::otherError() = m_other;
    }
    // The installed lambdas capture this, so a copy would not receive the failures, and its
    // destructor would reset the hooks while the first watch is still in use.
    TouchStationFailureWatch(const TouchStationFailureWatch &) = delete;
    TouchStationFailureWatch &operator=(const TouchStationFailureWatch &) = delete;

    bool failed() const { return m_failed; }

private:
    std::function<void(const QString &, const Archive::archive_exception &)> m_archive;
    std::function<void(const QString &)> m_other;
    bool m_failed = false;
};

} // namespace

std::unique_ptr<ConfigureTouchStationHelper> ConfigureTouchStationHelper::create(const bitvector &stations,
                                                                                  LumekAppEngine *engine,
                                                                                  QWidget *parent)
{
    return std::unique_ptr<ConfigureTouchStationHelper>(new ConfigureTouchStationHelper(stations, engine, parent));
}

std::unique_ptr<ConfigureTouchStationHelper>
ConfigureTouchStationHelper::createForNewStation(const StationModel &model, const SpaceLocation &location,
                                                 LumekAppEngine *engine, QWidget *parent)
{
    // The wizard starts with an empty station set, and m_newStation is filled only after the
    // constructor has run. Code in the constructor therefore cannot tell this case from an empty
    // selection; start() is the first place that can.
    std::unique_ptr<ConfigureTouchStationHelper> wizard(new ConfigureTouchStationHelper(bitvector(), engine, parent));
    wizard->m_newStation = NewStation{model, location};
    return wizard;
}

ConfigureTouchStationHelper::ConfigureTouchStationHelper(const bitvector &stations, LumekAppEngine *engine,
                                                         QWidget *parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(engine), parent), m_engine(engine), m_stations(stations)
{
    TouchStationTypes::registerMetaTypes();
    // The order matters: the theme coordinator takes the property model, and buildPages() hands
    // all three objects to the pages and already reads the model class from the property model.
    m_propertyModel = new TouchStationPropertyModel(m_stations, engine, this);
    m_themeCoordinator = new ThemeModelCoordinator(m_stations, m_propertyModel, engine, this);
    m_pageCoordinator = new PageModelCoordinator(m_stations, engine, this);
    buildPages();
    setCheckpoints({ThemePage, SkinPage, SpacePagesPage, ProjectPagesPage, SettingsPage});
    setContentWidthFraction(0.6);
    retranslateUi();
}

ConfigureTouchStationHelper::~ConfigureTouchStationHelper() = default;

void ConfigureTouchStationHelper::buildPages()
{
    m_themePage = new SelectThemePage(this, m_themeCoordinator);
    m_themePage->setButtonMask(HelperButton::Next | HelperButton::Cancel);
    addPage(ThemePage, m_themePage);

    m_skinPage = new SetSkinMainPage(this, m_themeCoordinator);
    m_skinPage->setButtonMask(HelperButton::Back | HelperButton::Next | HelperButton::Cancel);
    addPage(SkinPage, m_skinPage);
    connect(m_skinPage, &SetSkinMainPage::tagPressed, this, [this](const QModelIndex &index) {
        bool ok = false;
        const int tag = index.data(256).toInt(&ok);
        // Data that does not convert to an integer gives tag 0. The tag is set before the page
        // change, so the skin page opens with the right current tag, which finish() later reads
        // back.
        m_themeCoordinator->setCurrentTag(Archive::ObjectId(ok ? tag : 0));
        setCurrentPage(SkinForTagPage);
    });
    // Linking only opens the tag set page; the tag set itself is stored once one is pressed there,
    // so going back leaves it as it was. Any other state clears the tag set at once.
    connect(m_skinPage, &SetSkinMainPage::stateChangeRequested, this, [this](SetSkinMainPage::PageState state) {
        if (state == SetSkinMainPage::Linked)
            setCurrentPage(TagSetPage);
        else
            m_themeCoordinator->setSkinTagset(Archive::INVALID_OBJECT);
    });
    connect(m_skinPage, &SetSkinMainPage::defaultSkinChangeRequested, this, [this] { setCurrentPage(DefaultSkinPage); });

    auto *spacePages = new SelectPagesForSpacePage(this, m_pageCoordinator, m_engine ? m_engine->undoManager() : nullptr);
    spacePages->setButtonMask(HelperButton::Back | HelperButton::Next | HelperButton::Cancel);
    addPage(SpacePagesPage, spacePages);

    m_projectPagesPage = new SelectProjectPagesPage(this, m_pageCoordinator->templatesModel());
    addPage(ProjectPagesPage, m_projectPagesPage);
    setUpProjectStepNavigation();
    connect(m_projectPagesPage, &SelectProjectPagesPage::renamePagesRequested, this,
            [this] { setCurrentPage(RenamePagesPage); });
    connect(m_projectPagesPage, &SelectProjectPagesPage::pageSettingsRequested, this,
            [this](Touch::PageTemplateType type) {
                if (type == Touch::Welcome)
                    setCurrentPage(WelcomePage);
            });

    // The detail pages of the Project step return to it on Finish and on Cancel.
    const auto backToProject = [this] {
        // Returning false keeps the wizard open, as these handlers only leave a detail page and
        // must not end the whole configuration.
        returnToPage(ProjectPagesPage);
        return false;
    };
    auto *rename = new RenameProjectPagesPage(this, m_pageCoordinator->templatesModel());
    rename->setFlags(HelperPage::CheckpointsLocked);
    rename->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    rename->setFinishHandler(backToProject);
    rename->setCancelHandler(backToProject);
    addPage(RenamePagesPage, rename);

    auto *welcome = new WelcomeOptionsPage(this, m_pageCoordinator, m_engine);
    welcome->setFlags(HelperPage::CheckpointsLocked);
    welcome->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    welcome->setFinishHandler(backToProject);
    welcome->setCancelHandler(backToProject);
    addPage(WelcomePage, welcome);

    m_settingsPage = new StationSettingsPage(this, m_propertyModel, m_pageCoordinator);
    m_settingsPage->setButtonMask(HelperButton::Back | HelperButton::Finish | HelperButton::Cancel);
    addPage(SettingsPage, m_settingsPage);

    auto *tagSets = new SelectTagsetPage(this, m_themeCoordinator);
    tagSets->setFlags(HelperPage::CheckpointsLocked);
    tagSets->setButtonMask(HelperButton::Back | HelperButton::Cancel);
    addPage(TagSetPage, tagSets);
    connect(tagSets, &SelectTagsetPage::tagSetPressed, this, [this](Archive::ObjectId tagSet) {
        // Choosing a tag set leads straight on to the default skin, so linking takes two pages:
        // tag set, then default skin, whose Finish returns to the Skin step.
        m_themeCoordinator->setSkinTagset(tagSet);
        setCurrentPage(DefaultSkinPage);
    });

    m_defaultSkinPage = new SetDefaultSkinPage(this, m_themeCoordinator);
    m_defaultSkinPage->setFlags(HelperPage::CheckpointsLocked);
    m_defaultSkinPage->setButtonMask(HelperButton::Back | HelperButton::Finish | HelperButton::Cancel);
    addPage(DefaultSkinPage, m_defaultSkinPage);

    m_skinForTagPage = new SelectSkinForTagPage(this, m_themeCoordinator);
    m_skinForTagPage->setFlags(HelperPage::CheckpointsLocked);
    m_skinForTagPage->setButtonMask(HelperButton::Back | HelperButton::Finish | HelperButton::Cancel);
    addPage(SkinForTagPage, m_skinForTagPage);
}

// Called when the Project step is left by Next or Finish. Neither call commits; that is left to
// finish().
void ConfigureTouchStationHelper::storeProjectPageSelection()
{
    m_pageCoordinator->updateProjectPages();
    m_pageCoordinator->applyEditedPageSet();
}

// Makes the Project step either lead on to Settings or end the wizard, depending on the model
// class. Class 0 gets Next; class 2, say, gets Finish, and so does a missing or non-numeric value,
// where ok is false. It runs from buildPages() and again from start(), since the class of a new
// station can be read only once the station exists. Each branch clears the other's handler so that
// a second run leaves no stale one.
void ConfigureTouchStationHelper::setUpProjectStepNavigation()
{
    const QVariant modelClass = m_propertyModel->value(TouchStationPropertyModel::ModelClass);
    bool ok = false;
    const uint value = modelClass.toUInt(&ok);
    if (!modelClass.isValid() || !ok || value != 0) {
        // Only class 0 stations have the settings step: the Project step ends the wizard.
        m_projectPagesPage->setNextHandler(nullptr);
        m_projectPagesPage->setFinishHandler([this] {
            // The selection has to be stored here, because this path ends the wizard without
            // passing through the Next handler below.
            storeProjectPageSelection();
            return true;
        });
        m_projectPagesPage->setButtonMask(HelperButton::Back | HelperButton::Finish | HelperButton::Cancel);
    } else {
        m_projectPagesPage->setFinishHandler(nullptr);
        m_projectPagesPage->setNextHandler([this] {
            storeProjectPageSelection();
            setCurrentPage(SettingsPage);
        });
        m_projectPagesPage->setButtonMask(HelperButton::Back | HelperButton::Next | HelperButton::Cancel);
    }
}

void ConfigureTouchStationHelper::retranslateUi()
{
    HelperWidget::retranslateUi();
    setHeaderText(touchStationTr("Configure Touch Station"));
}

QString ConfigureTouchStationHelper::checkpointTitle(HelperPageId id) const
{
    // The cases are the five ids passed to setCheckpoints(), and checkpointDescription() covers
    // the same five. A new checkpoint needs an entry in both, or its texts stay empty.
    switch (id) {
    case ThemePage: return touchStationTr("Theme");
    case SkinPage: return touchStationTr("Skin");
    case SpacePagesPage: return touchStationTr("Pages");
    case ProjectPagesPage: return touchStationTr("Project");
    case SettingsPage: return touchStationTr("Settings");
    default: return QString();
    }
}

QString ConfigureTouchStationHelper::checkpointDescription(HelperPageId id) const
{
    switch (id) {
    case ThemePage: return touchStationTr("Select page layout");
    case SkinPage: return touchStationTr("Select appearance");
    case SpacePagesPage: return touchStationTr("Enable space pages and controls");
    case ProjectPagesPage: return touchStationTr("Enable additional pages");
    case SettingsPage: return touchStationTr("Enable security and select default page");
    default: return QString();
    }
}

HelperPageId ConfigureTouchStationHelper::currentPageId() const
{
    // Gives -1 while the history is empty; back() on an empty container would be undefined
    // behaviour.
    return pageHistory().empty() ? -1 : pageHistory().back().id;
}

void ConfigureTouchStationHelper::nextPage(HelperPageId current)
{
    switch (current) {
    case ThemePage: {
        // Without a valid selection, or with a null UUID, the theme id already held by the
        // coordinator stays in place and the wizard still moves on.
        const QModelIndex index = m_themePage->currentIndex();
        const QVariant theme = index.isValid() ? index.data(ThemeLibraryModel::UuidRole) : QVariant();
        if (theme.canConvert<QUuid>() && !theme.toUuid().isNull())
            m_themeCoordinator->setThemeId(theme.toUuid());
        setCurrentPage(SkinPage);
        break;
    }
    case SkinPage:
        // While the skin is linked to a tag set, the default skin comes from its own page through
        // finish(), so the choice on this page must not overwrite it.
        if (!m_skinPage->isLinked())
            m_themeCoordinator->setDefaultSkin(m_skinPage->skins()->currentSkin());
        // Edits to the page set are reverted before the space pages are shown, so each Next from
        // the Skin step starts that step without earlier unsaved edits.
        m_pageCoordinator->revertEditedPageSet();
        setCurrentPage(SpacePagesPage);
        break;
    case SpacePagesPage: setCurrentPage(ProjectPagesPage); break;
    default: break;
    }
}

bool ConfigureTouchStationHelper::start()
{
    // Existing stations need no setup and open at the space pages step. For a new station the
    // record is made here, and false reports that this failed; the selection and the models are
    // then untouched.
    if (!m_newStation) {
        setCurrentPage(SpacePagesPage);
        return true;
    }
    const Archive::ObjectId station = createStation();
    if (station == Archive::INVALID_OBJECT)
        return false;
    if (LumekSelectionManager *selection = m_engine->selectionManager())
        selection->selectStation(station, SelectionManager::Replace);
    // Deselects the new station before an undo replay, which may remove it. The hook captures the
    // engine and the id by value and asks for the selection manager when it runs, so it does not
    // depend on this wizard or on an earlier pointer.
    undoManager()->beforeReplayHook = [engine = m_engine, station](const Archive::EditUndoData &) {
        if (LumekSelectionManager *selection = engine->selectionManager())
            selection->selectStation(station, SelectionManager::Remove);
    };
    // Bit positions start at 0, so the size is the id plus one: station 5 needs 6 bits, 0 to 5.
    // The cast comes before the addition so that the sum is formed in 64 bits.
    m_stations = bitvector(uint64_t(station) + 1, station);
    // All three models were built with the empty set and must be given the new one before the
    // navigation is worked out from the property model.
    m_propertyModel->setStations(m_stations);
    m_themeCoordinator->setStations(m_stations);
    m_pageCoordinator->setStations(m_stations);
    setUpProjectStepNavigation();
    return true;
}

Archive::ObjectId ConfigureTouchStationHelper::createStation()
{
    const QString text = touchStationTr("Error creating new touch station");
    try {
        // Covers the station and its remote device together: commit() is reached only when every
        // required object was made, and each failure in between leaves by an exception.
        Archive::EditTransaction transaction(0);
        VastelOperations::StationParameters request;
        // Points into m_newStation, which therefore has to stay set for as long as request is
        // used.
        request.model = &m_newStation->model;
        request.userNumber = UsageTracker::nextFreeUserNumber(Station::ARRAY_ID, 0, true, Archive::INVALID_OBJECT, 0);
        request.location = m_newStation->location;
        request.pageSets = {PageSet()};
        // A model the program cannot drive would leave a station whose
        // remote device is of no kind.
        if (request.needsRemoteDevice() && stationKindForModelUuid(m_newStation->model.modelId) == 255)
            throw std::runtime_error("no remote device kind drives the station model");
        const Archive::ObjectId station = VastelOperations::createStation(request);
        if (station == Archive::INVALID_OBJECT)
            throw std::runtime_error("the station model made no station");
        if (request.needsRemoteDevice() &&
            VastelOperations::createStationRemoteDevice(request, station) == Archive::INVALID_OBJECT)
            throw std::runtime_error("the station's remote device was not made");
        transaction.commit();
        return station;
    } catch (const Archive::archive_exception &error) {
        // Archive errors are passed on with their details. Other exceptions, including those
        // thrown above, reach the user only as the general text. With no hook installed nothing is
        // reported, and the caller still gets INVALID_OBJECT.
        if (const auto &report = EditHooks::archiveError())
            report(text, error);
    } catch (const std::exception &) {
        if (const auto &report = EditHooks::otherError())
            report(text);
    }
    return Archive::INVALID_OBJECT;
}

// Returns true only when the whole configuration was committed. On the two skin detail pages
// Finish means "take this choice": the skin goes to the coordinator, the Skin step comes back and
// false keeps the wizard open. From any other page the commits below run.
bool ConfigureTouchStationHelper::finish()
{
    switch (currentPageId()) {
    case DefaultSkinPage:
        m_themeCoordinator->setDefaultSkin(m_defaultSkinPage->selectedSkin());
        returnToPage(SkinPage);
        return false;
    case SkinForTagPage:
        // NoSkin means nothing was picked, so the tag keeps the skin it had.
        if (const quint8 skin = m_skinForTagPage->selectedSkin(); skin != ThemeModelCoordinator::NoSkin)
            m_themeCoordinator->taggedSkinsModel()->setSkin(m_themeCoordinator->currentTag(), skin);
        returnToPage(SkinPage);
        return false;
    default: break;
    }
    // A code typed but never confirmed by leaving the field still counts.
    if (currentPageId() == SettingsPage && m_settingsPage->settings()->isAccessCodeValid() &&
        !m_settingsPage->settings()->accessCodeContainer()->isHidden())
        m_propertyModel->setValue(TouchStationPropertyModel::AccessCode,
                                  m_settingsPage->settings()->accessCodeField()->text());
    // A failed commit keeps the wizard open: Cancel then takes back what the
    // earlier commits wrote, rather than Finish keeping half a configuration.
    TouchStationFailureWatch watch;
    // The commits run in the order theme, pages, properties, and each starts only if the ones
    // before it succeeded. The watch is needed because this call gives no result that is used
    // here: a failure shows only through the error hooks.
    m_themeCoordinator->commit();
    if (watch.failed())
        return false;
    // The pages can fail in two ways, by returning false or through a hook, and both stop the
    // wizard before the properties are written.
    if (!m_pageCoordinator->commit() || watch.failed())
        return false;
    m_propertyModel->commit();
    return !watch.failed();
}

void ConfigureTouchStationHelper::deselectNewStation()
{
    // The set is still empty if start() never created the station, and then there is nothing to
    // deselect. Otherwise the first set bit is the id of the one new station.
    const auto first = m_stations.find_first();
    if (first == bitvector::npos)
        return;
    if (LumekSelectionManager *selection = m_engine->selectionManager())
        selection->selectStation(Archive::ObjectId(first), SelectionManager::Remove);
}

bool ConfigureTouchStationHelper::cancel()
{
    // Only a new station was selected by this wizard; for existing stations the selection belongs
    // to the user and is left alone.
    if (m_newStation)
        deselectNewStation();
    return true;
}

void ConfigureTouchStationHelper::updatePalette()
{
    HelperWidget::updatePalette();
    // The coordinator is not a widget, so it gets no palette change by itself and has to be told.
    m_pageCoordinator->updatePalette();
}
