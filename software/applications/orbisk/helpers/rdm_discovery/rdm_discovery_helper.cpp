/*
 * Guides the user from discovering devices in a universe to committing a patch for them. build
 * creates the pages up front, and nextPage and the step methods choose among them by asking the
 * model, which holds the discovered devices, the answers and the address plan. After the devices
 * page the path runs through patchStep, addressStep and capacityStep; each may stop at a page that
 * needs an answer or reports a problem. Pages that end by their own signal, such as login and the
 * progress pages, move on through their handlers instead of nextPage.
 */
#include "orbisk/helpers/rdm_discovery/rdm_discovery_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/fixture_library_model.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_helper_model.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_interfaces.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_pages.h"
#include "orbisk/models/lumek_fixture_library_proxy_model.h"
#include "orbisk/widgets/util/helper/helper_overlays.h"
#include "orbisk/widgets/util/helper/helper_progress_page.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "lx_objects/gui_features.h"

#include "tarnix_core/archive/database.h"

#include <QAction>

// Delegates with the standard interface; the other constructor lets the caller supply a different
// one.
RdmDiscoveryHelper::RdmDiscoveryHelper(LumekAppEngine *engine, const UniverseKey &universe, QWidget *parent)
    : RdmDiscoveryHelper(engine, universe, std::make_unique<RdmDiscoveryHelperInterface>(engine, universe), parent)
{
}

RdmDiscoveryHelper::RdmDiscoveryHelper(LumekAppEngine *engine, const UniverseKey &universe,
                                       std::unique_ptr<AbstractRdmDiscoveryHelperInterface> interface, QWidget *parent)
    : HelperWidget(parent), m_engine(engine), m_universe(universe), m_interface(std::move(interface))
{
    // The model gets a plain pointer to the interface, which this class owns and must keep alive
    // longer than the model.
    m_model = std::make_unique<RdmDiscoveryHelperModel>(engine, universe, m_interface.get());
    build();
    connect(m_model->discoverAction(), &QAction::triggered, this, [this] { setCurrentPage(DiscoveryPage); });
    // The base constructor cannot reach these overrides, and they need the model and the pages, so
    // they run only now.
    updatePalette();
    retranslateUi();
}

RdmDiscoveryHelper::~RdmDiscoveryHelper()
{
    // The pages hold the model's list models: they go first.
    for (HelperPage *&page : m_pages) {
        // A deleted QObject removes itself from its parent, so the base class does not delete the
        // page again. Clearing the entry leaves no dangling pointer for code that walks m_pages.
        delete page;
        page = nullptr;
    }
    // The model goes before the interface it points to.
    m_model.reset();
    m_interface.reset();
}

// The id serves both as index into m_pages and as page id of the wizard, which lets currentPageId
// turn a page back into its id.
void RdmDiscoveryHelper::place(Page id, HelperPage *page, HelperNavigationMask mask)
{
    m_pages[size_t(id)] = page;
    addPage(id, page);
    page->setButtonMask(mask);
}

void RdmDiscoveryHelper::build()
{
    using namespace HelperButton;
    RdmDiscoveryHelperModel *model = m_model.get();
    FixtureLibrary *library = m_engine->fixtureLibrary();

    place(StartPage, new RdmDiscoveryStartPage(this, model->controllerWatcher()), Next | Cancel);

    m_loginPage = new NodeLoginPage(this, m_engine->nodeController());
    // Makes the login page watch the same controller as the start page.
    m_loginPage->watcher()->setKey(model->controllerWatcher()->key());
    // A successful login leads straight to discovery; nextPage has no case for the login page.
    connect(m_loginPage, &NodeLoginPage::authenticated, this, &RdmDiscoveryHelper::discoverBehindDevices);
    place(LoginPage, m_loginPage, Back | Next | Cancel);

    m_discoveryPage = new HelperProgressPage(this);
    // The task captures the plain model pointer, which stays valid because the destructor deletes
    // the pages first.
    m_discoveryPage->setTask([model](ProgressHandler &progress) { model->discover(progress); });
    // Cancelling the discovery ends on the same page as completing it.
    m_discoveryPage->setCancelHandler([this] {
        returnToPage(DevicesPage);
        return false;
    });
    connect(m_discoveryPage, &AbstractHelperProgressPage::complete, this, [this] { returnToPage(DevicesPage); });
    place(DiscoveryPage, m_discoveryPage, Back | Cancel);

    place(DevicesPage, new RdmDiscoveredDevicesPage(this, model), Next | Cancel);

    auto *types = new RdmFixtureTypesPage(this, model);
    connect(types, &HelperItemViewPage::clicked, this, &RdmDiscoveryHelper::onTypeRowClicked);
    place(FixtureTypesPage, types, Back | Next | Cancel);

    // The features are read once, while the pages are built, and handed to the library proxy.
    const auto stored = Archive::ObjectPtr<GuiFeatures>(Archive::getObject(0, GuiFeatures::OBJECT_ID, 0));
    const GuiFeatures features = stored ? *stored : GuiFeatures();
    m_libraryProxy = new LumekFixtureLibraryProxyModel(library->itemModel(), features, this);
    auto *select = new RdmSelectFixtureTypePage(this);
    select->setModel(m_libraryProxy);
    connect(select, &HelperItemViewPage::activated, this, &RdmDiscoveryHelper::onTypeActivated);
    place(SelectFixtureTypePage, select, Back | Cancel);

    auto *existing = new ExistingPatchPage(this, m_universe);
    connect(existing, &HelperMenuPage::activated, this, [this](const QVariant &option) {
        // Checks for the exact enum type, because value() would turn an unrelated variant into a
        // default or converted option that nobody chose.
        if (option.userType() != qMetaTypeId<ExistingPatchPage::Option>())
            return;
        const auto chosen = option.value<ExistingPatchPage::Option>();
        // Three choices become two flags: keeping all sets both, discarding all clears both, and
        // the remaining choice keeps only the patch that is not RDM. They must be set before
        // nextPage, which builds the working patch from there.
        m_model->setKeepAllPatch(chosen == ExistingPatchPage::KeepAllPatch);
        m_model->setKeepNonRdmPatch(chosen != ExistingPatchPage::DiscardAllPatch);
        nextPage(ExistingPatchQuestionPage);
    });
    place(ExistingPatchQuestionPage, existing, Back | Cancel);

    auto *clashes = new KeepPerfectClashesPage(this);
    connect(clashes, &HelperMenuPage::activated, this, [this](const QVariant &keep) {
        // Stored before nextPage, whose branch for this page asks the model whether a readdress is
        // needed.
        m_model->setKeepPerfectClashes(keep.toBool());
        nextPage(PerfectClashesPage);
    });
    place(PerfectClashesPage, clashes, Back | Cancel);

    place(BestFitFailedQuestionPage, new BestFitFailedPage(this, model), Back | Cancel);

    auto *readdress = new ConfirmReaddressPage(this, model);
    readdress->setFlags(readdress->flags() | HelperPage::NoBackTarget);
    place(ReaddressPage, readdress, Back | Next | Cancel);

    m_readdressingPage = new HelperProgressPage(this);
    m_readdressingPage->setFlags(m_readdressingPage->flags() | HelperPage::NoBackTarget);
    m_readdressingPage->setTask([model](ProgressHandler &progress) { model->readdressDevices(progress); });
    connect(m_readdressingPage, &AbstractHelperProgressPage::complete, this, &RdmDiscoveryHelper::afterReaddressing);
    place(ReaddressingPage, m_readdressingPage, Back | Cancel);

    place(PatchPage, new ConfirmPatchPage(this, model, library), Back | Finish | Cancel);

    m_capacityPage = new HelperInfoPage(this);
    place(CapacityPage, m_capacityPage, Back | Cancel);
}

// Gives -1 when there is no current page or when it is not in m_pages.
HelperPageId RdmDiscoveryHelper::currentPageId() const
{
    const HelperPage *current = currentPage();
    for (int id = 0; id < PageCount; ++id)
        if (current && m_pages[id] == current)
            return id;
    return -1;
}

void RdmDiscoveryHelper::retranslateUi()
{
    setHeaderText(tr("Discover Fixtures"));
    m_model->retranslate();
    m_loginPage->setPrompt(tr("You must log in to perform discovery."));
    m_capacityPage->setTitle(tr("There is insufficient capacity to add this patch."));
    m_capacityPage->setSubtitle(tr("Adding this patch will exceed the maximum of %1 patched channels.")
                                    .arg(m_model->maximumPatchedChannels()));
    HelperWidget::retranslateUi();
}

void RdmDiscoveryHelper::updatePalette()
{
    HelperWidget::updatePalette();
    for (HelperPage *page : m_pages)
        if (page)
            page->updatePalette();
}

void RdmDiscoveryHelper::discoverBehindDevices()
{
    // Puts the devices page into the history beneath the discovery page although it has not been
    // shown yet, so that returnToPage can go to it when discovery completes or is cancelled.
    setPageHistory({DevicesPage, DiscoveryPage});
}

// Picks the page after the given one. The menu pages call it from their activated handlers once
// their answer is in the model.
void RdmDiscoveryHelper::nextPage(HelperPageId current)
{
    switch (current) {
    case StartPage:
        if (m_model->needsNoLogin())
            discoverBehindDevices();
        else
            setCurrentPage(LoginPage);
        break;
    case DevicesPage:
        // Must come first: the question about unknown types concerns the devices taken over here.
        m_model->takeDiscoveredDevices();
        if (m_model->hasUnknownTypes())
            setCurrentPage(FixtureTypesPage);
        else
            patchStep();
        break;
    case FixtureTypesPage:
        // The overlay appears only while unknown types remain; cancelling it leaves the user on
        // the types page.
        if (!m_model->hasUnknownTypes() || askToContinueWithUnknownTypes())
            patchStep();
        break;
    case ExistingPatchQuestionPage:
        addressStep();
        break;
    case PerfectClashesPage:
        // Drops an earlier address plan before the model decides anew, now with the answer about
        // the perfect clashes.
        m_model->resetNewAddresses();
        if (m_model->needsReaddress())
            readdressOrFail();
        else
            capacityStep();
        break;
    case ReaddressPage:
        setCurrentPage(ReaddressingPage);
        break;
    default:
        break;
    }
}

bool RdmDiscoveryHelper::askToContinueWithUnknownTypes()
{
    const QVariant answer = showQuestionOverlay(
        this, tr("Some of the discovered devices have an unknown type."),
        tr("If you continue, those devices might be readdressed but they will not be patched."),
        {OverlayButton{tr("Cancel"), 0, false}, OverlayButton{tr("Continue"), 2, true}});
    // The button values are chosen for this conversion: 0 becomes false and 2 becomes true. An
    // invalid answer is false as well and counts as Cancel.
    return answer.toBool();
}

void RdmDiscoveryHelper::patchStep()
{
    // Brings the user's type choices into the model before any step works with the patch.
    m_model->applyKeyMapping();
    if (m_model->universeHasPatch())
        setCurrentPage(ExistingPatchQuestionPage);
    else
        addressStep();
}

void RdmDiscoveryHelper::addressStep()
{
    // Back from a planned readdress: that plan must not reach the commit.
    m_model->resetNewAddresses();
    // Built here rather than earlier, since the answers about the existing patch are known only
    // now.
    m_model->buildWorkingPatch();
    // Perfect clashes are put to the user first, and the PerfectClashesPage case of nextPage
    // resumes from there. Otherwise a needed readdress goes to the best fit. If neither applies,
    // the flow goes on to the capacity check.
    if (m_model->hasAddressProblems()) {
        if (m_model->hasPerfectClashes()) {
            setCurrentPage(PerfectClashesPage);
            return;
        }
        m_model->resetNewAddresses();
        if (m_model->needsReaddress()) {
            readdressOrFail();
            return;
        }
    }
    capacityStep();
}

void RdmDiscoveryHelper::readdressOrFail()
{
    // The call to bestFit also decides the page: ReaddressPage when it succeeds, the failure page
    // when it does not.
    setCurrentPage(m_model->bestFit() ? ReaddressPage : BestFitFailedQuestionPage);
}

void RdmDiscoveryHelper::capacityStep()
{
    // Asks for the maximum again, since the text set in retranslateUi may date from before the
    // number changed.
    m_capacityPage->setSubtitle(tr("Adding this patch will exceed the maximum of %1 patched channels.")
                                    .arg(m_model->maximumPatchedChannels()));
    setCurrentPage(m_model->hasCapacity() ? PatchPage : CapacityPage);
}

// A failed readdressing ends on the same page as a failed best fit; a successful one resumes at
// the capacity check that the readdress had put off.
void RdmDiscoveryHelper::afterReaddressing()
{
    if (m_model->readdressFailed())
        setCurrentPage(BestFitFailedQuestionPage);
    else
        capacityStep();
}

bool RdmDiscoveryHelper::finish()
{
    return m_model->commit();
}

void RdmDiscoveryHelper::onTypeRowClicked(const QModelIndex &index)
{
    // Remembers which row the library choice belongs to, for onTypeActivated to write to.
    m_typeRow = index;
    // Set before the page is shown, so the proxy already has the device's footprint as its channel
    // count.
    m_libraryProxy->setChannelCount(index.data(RdmKeyMappingModel::FootprintRole).toUInt());
    setCurrentPage(SelectFixtureTypePage);
}

void RdmDiscoveryHelper::onTypeActivated(const QVariant &data)
{
    if (!data.canConvert<FixtureModelKey>())
        return;
    const FixtureModelKey key = data.value<FixtureModelKey>();
    // Ignores keys that are invalid or not from the library; the user then stays on the selection
    // page.
    if (!key.isValid() || !key.isLibraryKey())
        return;
    // The remembered row can have become invalid in the meantime; the choice is then dropped, but
    // the wizard still returns to the types page.
    if (m_typeRow.isValid())
        m_model->keyMappingModel()->setData(m_typeRow, QVariant::fromValue(key), Qt::EditRole);
    returnToPage(FixtureTypesPage);
}
