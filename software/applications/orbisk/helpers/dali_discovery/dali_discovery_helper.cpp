#include "orbisk/helpers/dali_discovery/dali_discovery_helper.h"

#include "orbisk/appengine/dali_ballast_highlight_buffer.h"
#include "orbisk/appengine/dali_ballast_highlighter.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_device_interface.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_helper_engine.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_pages.h"
#include "orbisk/helpers/dali_discovery/dali_type_assignment_pages.h"
#include "orbisk/widgets/util/helper/helper_overlays.h"
#include "orbisk/widgets/util/helper/helper_progress_page.h"

#include "hardware/controller_network/dali_ballast_model.h"

#include <QAction>

DaliDiscoveryHelper::DaliDiscoveryHelper(LumekAppEngine *appEngine, QWidget *parent)
    : HelperWidget(parent), m_appEngine(appEngine)
{
    m_engine = std::make_unique<DaliDiscoveryHelperEngine>(appEngine,
                                                           std::make_unique<DaliDiscoveryDeviceInterface>(appEngine));
    addDiscoveryPages();
    addAddressingPages();
    addPatchPages();
    connect(m_engine->ballastModel(), &QAbstractItemModel::modelReset, this, &DaliDiscoveryHelper::onBallastsReset);
    connect(m_engine->discoverAction(), &QAction::triggered, this, [this] { setCurrentPage(SearchPage); });
    connect(m_engine->addressAction(), &QAction::triggered, this, [this] {
        if (confirmAddressBallasts())
            setCurrentPage(AddressingPage);
    });
    connect(m_engine->readdressAllAction(), &QAction::triggered, this, [this] {
        if (confirmReaddressAll())
            setCurrentPage(ReaddressAllPage);
    });
    updatePalette();
    retranslateUi();
}

DaliDiscoveryHelper::~DaliDiscoveryHelper()
{
    m_engine->deviceInterface()->highlighter()->setActive(false);
    m_engine.reset();
}

void DaliDiscoveryHelper::place(Page id, HelperPage *page, HelperNavigationMask mask)
{
    m_pages[size_t(id)] = page;
    addPage(id, page);
    if (mask)
        page->setButtonMask(mask);
}

void DaliDiscoveryHelper::addDiscoveryPages()
{
    using namespace HelperButton;
    AbstractDaliDiscoveryDeviceInterface *device = m_engine->deviceInterface();
    auto *start = new DaliDiscoveryStartPage(this, device->nodeWatcher());
    start->setNextHandler([this] { startPageNext(); });
    place(StartPage, start, Next | Cancel);

    m_loginPage = new NodeLoginPage(this, m_appEngine->nodeController());
    m_loginPage->watcher()->setKey(device->nodeWatcher()->key());
    connect(m_loginPage, &NodeLoginPage::authenticated, this, [this] { setPageHistory({BallastsPage, SearchPage}); });
    place(LoginPage, m_loginPage, Back | Next | Cancel);

    auto *search = new HelperProgressPage(this);
    search->setTask([device](ProgressHandler &progress) { device->search(progress); });
    search->setCancelHandler([this] { return returnToBallasts(); });
    connect(search, &AbstractHelperProgressPage::complete, this, [this] { returnToBallasts(); });
    place(SearchPage, search, Back);

    m_ballastsPage = new DiscoveredDaliBallastsPage(this, m_engine.get());
    m_ballastsPage->setNextHandler([this] { ballastsPageNext(); });
    connect(m_ballastsPage, &DiscoveredDaliBallastsPage::ballastActivated, this,
            &DaliDiscoveryHelper::onBallastActivated);
    place(BallastsPage, m_ballastsPage, Next | Finish);
}

void DaliDiscoveryHelper::addAddressingPages()
{
    using namespace HelperButton;
    AbstractDaliDiscoveryDeviceInterface *device = m_engine->deviceInterface();
    m_addressPage = new DaliBallastAddressPage(this, device);
    m_addressPage->setFinishHandler([this] { return returnToBallasts(); });
    m_addressPage->setCancelHandler([this] { return returnToBallasts(); });
    place(AddressPage, m_addressPage, Finish | Cancel);

    m_clashPage = new DaliBallastClashResolutionPage(this, device);
    m_clashPage->setCancelHandler([this] { return returnToBallasts(); });
    connect(m_clashPage, &AbstractHelperProgressPage::complete, this, [this] { returnToBallasts(); });
    place(ClashPage, m_clashPage, 0);

    auto *addressing = new HelperProgressPage(this);
    addressing->setTask([device](ProgressHandler &progress) { device->address(progress); });
    connect(addressing, &AbstractHelperProgressPage::complete, this, [this] { returnToBallasts(); });
    place(AddressingPage, addressing, 0);

    auto *readdressing = new HelperProgressPage(this);
    readdressing->setTask([device](ProgressHandler &progress) { device->readdressAll(progress); });
    readdressing->setCancelHandler([this] { return returnToBallasts(); });
    connect(readdressing, &AbstractHelperProgressPage::complete, this, [this] { returnToBallasts(); });
    place(ReaddressAllPage, readdressing, 0);
}

void DaliDiscoveryHelper::addPatchPages()
{
    using namespace HelperButton;
    auto *overwrite = new ConfirmDaliPatchOverwritePage(this);
    connect(overwrite, &HelperMenuPage::activated, this, &DaliDiscoveryHelper::onPatchOverwriteChosen);
    place(OverwritePage, overwrite, Back);

    auto *autoAssign = new AutoAssignDaliBallastTypesPage(this, m_engine.get());
    connect(autoAssign, &HelperMenuPage::activated, this, &DaliDiscoveryHelper::onAutoAssignChosen);
    place(AutoAssignPage, autoAssign, Back);

    auto *assign = new AssignDaliBallastTypesPage(this, m_engine.get());
    assign->setFinishHandler([this] { return finishTypeAssignment(); });
    assign->setCancelHandler([this] { return returnToBallasts(); });
    place(AssignTypesPage, assign, Back | Finish | Cancel);
}

HelperPageId DaliDiscoveryHelper::currentPageId() const
{
    const HelperPage *current = currentPage();
    for (int id = 0; id < 11; ++id)
        if (current && m_pages[id] == current)
            return id;
    return -1;
}

void DaliDiscoveryHelper::retranslateUi()
{
    setHeaderText(tr("Discover DALI Ballasts"));
    m_loginPage->setPrompt(tr("You must log in to perform discovery."));
    m_ballastsPage->setNextButtonText(tr("Patch"));
    m_ballastsPage->setFinishButtonText(tr("Close"));
    m_engine->retranslateUi();
    HelperWidget::retranslateUi();
}

HelperNavigationMask DaliDiscoveryHelper::navigationMask() const
{
    using namespace HelperButton;
    if (currentPageId() == BallastsPage)
        return m_engine->ballastModel()->rowCount() > 0 ? (Next | Finish) : Finish;
    return Next | Finish;
}

void DaliDiscoveryHelper::updatePalette()
{
    if (m_engine)
        m_engine->reloadIcons();
    HelperWidget::updatePalette();
}

bool DaliDiscoveryHelper::returnToBallasts()
{
    returnToPage(BallastsPage);
    return false;
}

void DaliDiscoveryHelper::startPageNext()
{
    if (!m_engine->deviceInterface()->isAuthorised())
        setCurrentPage(LoginPage);
    else
        setPageHistory({BallastsPage, SearchPage});
}

void DaliDiscoveryHelper::ballastsPageNext()
{
    m_engine->deviceInterface()->highlightBuffer()->clear();
    if (daliUniverseHasPatch())
        setCurrentPage(OverwritePage);
    else
        afterPatchQuestion();
}

void DaliDiscoveryHelper::afterPatchQuestion()
{
    setCurrentPage(m_engine->hasSingleType() ? AutoAssignPage : AssignTypesPage);
}

void DaliDiscoveryHelper::onBallastActivated(uint address)
{
    if (!m_engine->deviceInterface()->isNodeReady())
        return;
    if (address < 64 && (m_engine->ballastModel()->clashSet() & (uint64_t(1) << address))) {
        if (confirmResolveClash(int(address))) {
            m_clashPage->setAddress(int(address));
            setCurrentPage(ClashPage);
        }
        return;
    }
    m_addressPage->setAddress(int(address));
    setCurrentPage(AddressPage);
}

void DaliDiscoveryHelper::onPatchOverwriteChosen(const QVariant &option)
{
    if (option.userType() != qMetaTypeId<ConfirmDaliPatchOverwritePage::Option>())
        return;
    m_engine->setDiscardAllPatch(option.value<ConfirmDaliPatchOverwritePage::Option>() ==
                                 ConfirmDaliPatchOverwritePage::DiscardAllPatch);
    afterPatchQuestion();
}

void DaliDiscoveryHelper::onAutoAssignChosen(const QVariant &choice)
{
    if (!choice.toBool()) {
        setCurrentPage(AssignTypesPage);
        return;
    }
    m_engine->assignSingleTypeToAll();
    m_engine->commitPatch();
    accept();
}

bool DaliDiscoveryHelper::finishTypeAssignment()
{
    if (!m_engine->hasAssignedTypes()) {
        if (daliUniverseHasPatch() && m_engine->discardAllPatch()) {
            if (!confirmCommit(tr("No discovered ballasts were assigned a type. This will clear the DALI patch."),
                               tr("Clear patch")))
                return false;
        } else {
            return confirmCommit(tr("No discovered ballasts were assigned a type. No change will be made to the patch."),
                                 tr("Continue"));
        }
    }
    return m_engine->commitPatch();
}

void DaliDiscoveryHelper::onBallastsReset()
{
    if (currentPageId() == BallastsPage)
        emit validityChanged();
}

bool DaliDiscoveryHelper::confirm(const QString &title, const QString &text, const QString &accept)
{
    const QVariant answer = showQuestionOverlay(
        this, title, text, {OverlayButton{tr("Cancel"), 0, false}, OverlayButton{accept, 2, true}});
    return answer.toBool();
}

bool DaliDiscoveryHelper::confirmAddressBallasts()
{
    return confirm(tr("Are you sure you want to address the ballasts?"),
                   tr("This will assign an address to all ballasts that don't have one."), tr("Address ballasts"));
}

bool DaliDiscoveryHelper::confirmReaddressAll()
{
    return confirm(tr("Are you sure you want to readdress all ballasts?"),
                   tr("This will remove the addresses from all of the discovered ballasts and assign each one a new "
                      "address."),
                   tr("Readdress all"));
}

bool DaliDiscoveryHelper::confirmResolveClash(int address)
{
    return confirm(tr("Are you sure you want to resolve the clash?"),
                   tr("One of the ballasts at address %1 will be assigned a random available address.").arg(address + 1),
                   tr("Resolve clash"));
}

bool DaliDiscoveryHelper::confirmCommit(const QString &text, const QString &accept)
{
    return confirm(tr("Are you sure you want to commit?"), text, accept);
}
