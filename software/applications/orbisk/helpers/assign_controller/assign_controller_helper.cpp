/*
 * Guides the choice of a controller for the project, from selecting a device to committing the
 * assignment. The shared model holds the selection and judges whether the patch fits; the pages
 * and the two modules report to this class, which updates the model and picks the next page. A
 * fitting choice can be committed from the controller page, while others pass through the
 * preparation checklist, the validation page or both. Finding a device and configuring the cloud
 * connection are side trips that lead back to the controller page.
 */
#include "orbisk/helpers/assign_controller/assign_controller_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/helpers/assign_controller/validate_patch_helper_page.h"
#include "orbisk/helpers/cloud/cloud_connection_helper_module.h"
#include "orbisk/helpers/controller/discovered_device_helper_page.h"
#include "orbisk/helpers/controller/find_device_page.h"
#include "orbisk/helpers/controller/prepare_controller_helper_module.h"
#include "orbisk/widgets/util/helper/helper_overlays.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_objects/device_model_tables.h"

#include <QCoreApplication>
#include <QUndoStack>

namespace {

QString translated(const char *text) { return QCoreApplication::translate("HelperWidget", text); }

constexpr HelperNavigationMask NextAndCancel = HelperButton::Next | HelperButton::Cancel;
constexpr HelperNavigationMask FinishAndCancel = HelperButton::Finish | HelperButton::Cancel;

} // namespace

// The undo manager goes to the base class, and its stack is later used to tell whether this wizard
// has changed anything.
AssignControllerHelper::AssignControllerHelper(LumekAppEngine *engine)
    : HelperWidget(std::make_unique<HelperUndoManager>(engine)), m_model(engine)
{
    m_controllerPage = new AssignControllerHelperPage(this, engine);
    addPage(ControllerPage, m_controllerPage);
    m_controllerPage->setButtonMask(FinishAndCancel);
    m_controllerPage->setCloudConnection(m_model.cloudConnection());
    // The page takes the model's current device before deviceChanged is connected. A signal sent
    // from here would otherwise reach onDeviceChanged, which uses the preparation module created
    // further down.
    m_controllerPage->selectDevice(m_model.watcher()->key());
    connect(m_model.watcher(), &NodeWatcher::nodeChanged, m_controllerPage, &HelperPage::validityChanged);
    connect(m_controllerPage, &DiscoveredDeviceHelperPage::deviceChanged, this,
            [this](const NodeKey &key) { onDeviceChanged(key); });
    connect(&m_model, &AssignControllerHelperModel::cloudConnectionChanged, m_controllerPage,
            &DiscoveredControllerHelperPage::setCloudConnection);
    m_controllerPage->showFindCard();
    connect(m_controllerPage, &DiscoveredDeviceHelperPage::findDeviceRequested, this,
            [this] { setCurrentPage(FindPage); });
    m_controllerPage->setNextHandler([this] { onControllerNext(); });

    m_cloudModule = new CloudConnectionHelperModule(this, engine);
    connect(m_controllerPage, &DiscoveredControllerHelperPage::cloudConfigurationRequested, this,
            [this] { m_cloudModule->start(m_model.cloudConnection()); });
    // The handler does its own page change, back to the controller page, and so returns false, as
    // the cancel handler below does.
    m_cloudModule->setCommitHandler([this] {
        storeCloudConnection();
        returnToPage(ControllerPage);
        return false;
    });
    m_cloudModule->setCancelHandler([this] {
        returnToPage(ControllerPage);
        return false;
    });

    m_findPage = new FindDevicePage(this, engine);
    addPage(FindPage, m_findPage);
    m_findPage->setButtonMask(FinishAndCancel);
    m_findPage->setFinishHandler([this] { return onFindFinish(); });
    m_findPage->setCancelHandler([this] { return onFindCancel(); });

    m_preparationModule = new PrepareControllerHelperModule(this, engine->nodeController());
    m_preparationModule->setChecklistNextHandler([this] { onPreparationDone(); });
    connect(m_preparationModule, &PrepareControllerHelperModule::validityChanged, this, [this] {
        updateButtons();
        emit validityChanged();
    });

    m_validationPage = new ValidatePatchHelperPage(this, engine, &m_model);
    addPage(ValidationPage, m_validationPage);
    m_validationPage->setButtonMask(HelperButton::Back | FinishAndCancel);

    // navigationMask depends on whether there are undoable changes, so a move in the undo stack
    // has to trigger a new check.
    connect(undoManager()->stack(), &QUndoStack::indexChanged, this, &HelperWidget::validityChanged);
    // Must come after both the controller page and the preparation module are made, since it sets
    // the buttons of both.
    updateButtons();
}

AssignControllerHelper::~AssignControllerHelper() = default;

// Only the first call has an effect; later titles are ignored. Call it before start, which looks
// for this page to choose where to begin.
void AssignControllerHelper::addIntroPage(const QString &title, const QString &subtitle)
{
    if (m_introPage)
        return;
    m_introPage = new HelperInfoPage(this);
    m_introPage->setTitle(title);
    m_introPage->setSubtitle(subtitle);
    addPage(IntroPage, m_introPage);
    m_introPage->setButtonMask(NextAndCancel);
    m_introPage->setNextHandler([this] { setCurrentPage(ControllerPage); });
}

// The model is updated first because updateButtons reads the new selection from it.
void AssignControllerHelper::onDeviceChanged(const NodeKey &key)
{
    m_model.selectDevice(key);
    m_preparationModule->setNodeKey(key);
    updateButtons();
}

// Next replaces Finish only when a device is selected, it differs from the project's and the patch
// cannot be accepted as it is. If any of the three fails, Finish is offered. The checklist gets
// the same choice plus Back, so both places agree.
void AssignControllerHelper::updateButtons()
{
    const bool needsMore = m_model.differsFromProject() && m_model.hasSelection() && !m_model.canAcceptPatch();
    const HelperNavigationMask buttons = needsMore ? NextAndCancel : FinishAndCancel;
    m_controllerPage->setButtonMask(buttons);
    m_preparationModule->setChecklistButtonMask(buttons | HelperButton::Back);
}

// The checklist is shown only for a device with a direct address that is not ready yet. Without a
// direct address, or once ready, the way leads directly to validation.
void AssignControllerHelper::onControllerNext()
{
    if (m_model.watcher()->hasDirectAddress() && !m_preparationModule->isReady())
        m_preparationModule->showChecklist();
    else
        setCurrentPage(ValidationPage);
}

// Takes the first case that applies: no patch capacity goes back to choose again, excess channels
// go to validation, and otherwise the wizard finishes. Capacity is tested first, so a device with
// zero capacity does not reach validation from here, even with excess channels.
void AssignControllerHelper::onPreparationDone()
{
    if (m_model.patchCapacity() == 0)
        returnToPage(ControllerPage);
    else if (m_model.hasExcessChannels())
        setCurrentPage(ValidationPage);
    else
        // The frame's whole Finish: the commit, its one undo step and the
        // close, so that no later Cancel can quietly take back the commit.
        accept();
}

bool AssignControllerHelper::onFindFinish()
{
    returnToPage(ControllerPage);
    updateButtons();
    return false;
}

bool AssignControllerHelper::onFindCancel()
{
    // The question is asked only when there are changes to lose. If the user declines to discard
    // them, the find page stays open.
    if (!m_findPage->hasChanges() || m_findPage->confirmDiscardChanges())
        returnToPage(ControllerPage);
    return false;
}

// Copies the cloud module's connection into the model and tells the user when that fails. The
// return value reports whether it was stored.
bool AssignControllerHelper::storeCloudConnection()
{
    if (m_model.setCloudConnection(m_cloudModule->connection()))
        return true;
    showMessageOverlay(this, translated("Remote Site not saved"),
                       translated("The Remote Site connection could not be stored in the project."),
                       translated("OK"));
    return false;
}

void AssignControllerHelper::retranslateUi()
{
    setHeaderText(translated("Select an %1").arg(deviceModelName(7, 0, false)));
    m_controllerPage->setFinishButtonText(translated("Commit"));
    m_validationPage->setFinishButtonText(translated("Commit"));
    m_cloudModule->retranslate();
    m_preparationModule->retranslate();
    HelperWidget::retranslateUi();
}

bool AssignControllerHelper::start()
{
    setCurrentPage(m_introPage ? IntroPage : ControllerPage);
    return true;
}

// Pages other than the controller page are not limited here. On the controller page, existing
// undoable changes are enough to go on; otherwise the selection must differ from the project and
// not be out of reach.
HelperNavigationMask AssignControllerHelper::navigationMask() const
{
    constexpr HelperNavigationMask NextAndFinish = HelperButton::Next | HelperButton::Finish;
    if (currentPage() != m_controllerPage)
        return NextAndFinish;
    if (undoManager()->hasUndoableChanges())
        return NextAndFinish;
    const NodeWatcher *watcher = m_model.watcher();
    // A device that does not answer still passes if it has a cloud id. Selected, not reachable and
    // without such an id, it gives a mask of 0, unless undoable changes were found above.
    const bool unreachable = m_model.hasSelection() && !watcher->isReachable() && !watcher->hasCloudId();
    return m_model.differsFromProject() && !unreachable ? NextAndFinish : 0;
}

// A commit that returns false does not by itself refuse the finish: changes already on the undo
// stack also count as a result.
bool AssignControllerHelper::finish()
{
    if (m_model.commit())
        return true;
    return undoManager()->hasUndoableChanges();
}
