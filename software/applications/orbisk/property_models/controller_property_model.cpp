/*
 * Presents the project's controller as one set of properties and actions, merged from the project
 * file, the device on the network and the cloud facade. refreshFromProject() takes the serial from
 * controller 0 and points the node watcher at it; the watcher's nodeChanged signal then runs
 * refreshFromNode(), which updates the cached device state, signals the differences and adjusts
 * the actions. value() and flags() read those caches, mostly gated by the bits in m_stateBits, so
 * the bits are updated before the data they gate. onProjectOpened() and onProjectClosed() bracket
 * the cycle.
 */
#include "orbisk/property_models/controller_property_model.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/models/action_helpers.h"

#include "lx_objects/controller.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/project_provenance.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/tool_button_without_menu_arrow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>

namespace {

// Must use the same context as the QT_TRANSLATE_NOOP marks in this source, or texts stay
// untranslated.
QString controllerTr(const char *text) { return QCoreApplication::translate("AbstractPropertyModel", text); }

using ControllerFlags = AbstractPropertyModel::Flags;
// Enabled without Visible, so the property is hidden; ControllerShown is the opposite, on show but
// disabled.
const ControllerFlags ControllerHidden = ControllerFlags(AbstractPropertyModel::Enabled);
const ControllerFlags ControllerShown = ControllerFlags(AbstractPropertyModel::Visible);
const ControllerFlags ControllerBoth = ControllerFlags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

// One row of the table that feeds retranslateActions() and reloadIcons().
// ConfigureRemoteSiteAction has no row because createActions() makes no action for it.
struct ControllerActionText
{
    // Used directly as an index into m_actions, so it must name an action that createActions()
    // creates.
    int id;
    // Null is allowed here and in description, and gives an empty string.
    const char *text;
    const char *description;
    // Null means that reloadIcons() skips the row. The upload action has null because its icon
    // depends on the project state and is chosen separately.
    const char *icon;
};

// %1 in a text is the controller's model name.
const ControllerActionText controllerActionTexts[] = {
    {ControllerPropertyModel::ChangeControllerAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Change controller..."),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Select a different %1"), nullptr},
    {ControllerPropertyModel::BeaconAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Beacon"),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Identify associated device by flashing the status LEDs"), "beacon"},
    {ControllerPropertyModel::UploadProjectAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Upload project..."),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Upload current programming to the controller"), nullptr},
    {ControllerPropertyModel::ReloadFirmwareAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Reload firmware..."),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Reload controller firmware to match current software"),
     "upload_firmware"},
    {ControllerPropertyModel::ConfigureControllerAction,
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Configure controller..."),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "View and manage controller settings"), "configure_controller"},
    {ControllerPropertyModel::ViewLogAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "View log..."),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "View recent controller activity"), "view_log"},
    {ControllerPropertyModel::ViewWebInterfaceAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "View web interface"),
     QT_TRANSLATE_NOOP("AbstractPropertyModel",
                       "Access the controller's web pages for troubleshooting and status information"),
     "view_web_interface"},
    {ControllerPropertyModel::AddToRemoteSiteAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Add to Remote Site..."),
     nullptr, nullptr},
    {ControllerPropertyModel::LogInAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Log in..."),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Security is enabled: log in to access restricted functions"),
     "log_in"},
    {ControllerPropertyModel::LogOutAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Log out"),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "End secure access for this session"), nullptr},
    {ControllerPropertyModel::ChangeAuthenticationActionId, nullptr, nullptr, "log_out"},
    {ControllerPropertyModel::ConfigureInputsAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Configure inputs..."),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Choose between analog, digital and contact closure for %1 inputs"),
     nullptr},
};

// The placeholder is looked for after translation, so a translation that leaves %1 out still
// works; arg() on a text without a placeholder would print a Qt warning. "Select a different %1"
// takes the model name, while "Beacon" comes back as it is.
QString withModelName(const char *text)
{
    if (!text)
        return QString();
    const QString translated = controllerTr(text);
    return translated.contains(QLatin1String("%1"))
               ? translated.arg(deviceModelName(ControllerPropertyModel::ControllerDeviceType, 0, false))
               : translated;
}

} // namespace

// The button belongs to the parent it is given.
QWidget *ChangeAuthenticationAction::createWidget(QWidget *parent)
{
    auto *button = new ToolButtonWithoutMenuArrow(parent);
    button->setDefaultAction(this);
    button->setArrowType(Qt::NoArrow);
    // InstantPopup opens the menu on a press and does not trigger the action itself. It is set
    // after setDefaultAction(), since that call changes the popup mode for an action with a menu.
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

// The engine is dereferenced here, so it must not be null.
ControllerPropertyModel::ControllerPropertyModel(LumekAppEngine *engine, QObject *parent)
    : ControllerPropertyModel(engine, engine->nodeController(), engine->cloudFacade(), parent)
{
}

// The cloud facade may be null, and its uses are guarded for that. The network controller is used
// without a check, so it is required.
ControllerPropertyModel::ControllerPropertyModel(LumekAppEngine *engine, NodeController *network,
                                                 LumekCloudFacade *cloud, QObject *parent)
    : AbstractPropertyModel(parent), m_engine(engine), m_network(network), m_cloud(cloud), m_watcher(network)
{
    qRegisterMetaType<ControllerPropertyModel::ProjectState>("ControllerPropertyModel::ProjectState");
    Cloud::registerDeviceStatusMetaType();
    // Has to come before retranslateActions(), which writes into the actions created here. Icons
    // are not set in the constructor; they come from reloadIcons().
    createActions();
    retranslateActions();
    // The watcher drives the device side of the model: refreshFromNode() has no other caller in
    // this source.
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, &ControllerPropertyModel::refreshFromNode);
    if (m_cloud)
        connect(m_cloud, &LumekCloudFacade::connectedToSiteChanged, this,
                [this] { emitFlagsChanged(OnRemoteSite); });
}

ControllerPropertyModel::~ControllerPropertyModel() = default;

// Fills m_actions by id and wires the triggers. The lambdas read m_serial and the watcher's key
// when an action fires, so they follow a change of controller without being connected again.
void ControllerPropertyModel::createActions()
{
    for (int id = 0; id < int(m_actions.size()); ++id) {
        // This action belongs to the cloud facade, and action() fetches it from there.
        if (id == ConfigureRemoteSiteAction)
            continue;
        m_actions[size_t(id)] = id == ChangeAuthenticationActionId ? new ChangeAuthenticationAction(this)
                                                                   : new QAction(this);
    }
    m_switchUser = new QAction(this);
    m_actions[BeaconAction]->setCheckable(true);
    // Stays off until onProjectOpened(), as there is nothing to upload without a project.
    m_actions[UploadProjectAction]->setEnabled(false);
    m_actions[UploadProjectAction]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    // Hidden until refreshFromNode() knows whether the device has users and a place in the cloud.
    for (int id : {AddToRemoteSiteAction, LogInAction, LogOutAction, ChangeAuthenticationActionId})
        m_actions[size_t(id)]->setVisible(false);
    // The menu has no parent, because the model is not a widget, and setMenu() does not take
    // ownership, so the unique_ptr is what frees it.
    m_authenticationMenu = std::make_unique<QMenu>();
    m_authenticationMenu->addAction(m_actions[LogOutAction]);
    m_actions[ChangeAuthenticationActionId]->setMenu(m_authenticationMenu.get());

    auto on = [this](int id, auto slot) { connect(m_actions[size_t(id)], &QAction::triggered, this, slot); };
    on(ChangeControllerAction, [this] { runWizard("AssignControllerHelper", {}); });
    on(BeaconAction, [this](bool checked) {
        // The node is selected first, so that the identify call that follows is meant for this
        // controller and not for one selected earlier.
        m_network->setSelectedNode(NodeKey{ControllerDeviceType, m_serial});
        m_network->setIdentifyEnabled(checked);
    });
    on(UploadProjectAction, [this] { uploadProject(); });
    on(ReloadFirmwareAction, [this] { runWizard("ReloadControllerFirmwareHelper", {m_serial}); });
    on(ConfigureControllerAction, [this] { runWizard("ConfigureControllerHelper", {m_serial}); });
    on(ViewLogAction, [this] { runWizard("ControllerLogViewerHelper", {m_serial}); });
    on(ViewWebInterfaceAction, [this] { openWebInterface(); });
    on(AddToRemoteSiteAction,
       [this] { runWizard("AddToCloudSiteHelper", {QVariant::fromValue(m_watcher.key())}); });
    on(LogInAction, [this] { runWizard("AuthenticateUserHelper", {QVariant::fromValue(m_watcher.key())}); });
    on(LogOutAction, [this] { m_network->logout(m_watcher.key()); });
    on(ConfigureInputsAction, [this] { runWizard("ConfigureControllerGpioHelper", {}); });
    connect(m_switchUser, &QAction::triggered, this,
            [this] { runWizard("AuthenticateUserHelper", {QVariant::fromValue(m_watcher.key())}); });
}

void ControllerPropertyModel::runWizard(const char *wizard, const QVariantList &arguments)
{
    WizardLauncher::exec(m_engine, QString::fromLatin1(wizard), arguments);
}

// A disabled action ignores its shortcut too, so Ctrl+U cannot start a second upload while the
// wizard runs.
void ControllerPropertyModel::uploadProject()
{
    QAction *action = m_actions[UploadProjectAction];
    action->setEnabled(false);
    // Back on however the wizard ends, a throw included.
    struct Reenable
    {
        QAction *action;
        ~Reenable() { action->setEnabled(true); }
    } reenable{action};
    runWizard("UploadProjectHelper", {m_serial});
}

// The address is the one stored by the latest refreshFromNode(). Nothing happens if the device is
// unreachable or the address is invalid.
void ControllerPropertyModel::openWebInterface()
{
    if (has(Reachable) && m_webUrl.isValid())
        QDesktopServices::openUrl(m_webUrl);
}

// An id outside the table gives null, and so does the remote site action when there is no cloud
// facade.
QAction *ControllerPropertyModel::action(int32_t id) const
{
    if (id == ConfigureRemoteSiteAction)
        return m_cloud ? m_cloud->action() : nullptr;
    return id >= 0 && id < int32_t(m_actions.size()) ? m_actions[size_t(id)] : nullptr;
}

// onProjectClosed() walks this list to signal the reset, so a new property missing here would keep
// its old value in views.
std::vector<int32_t> ControllerPropertyModel::properties() const
{
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
}

// Rebuilds the texts from the untranslated table, so it can be run again after a change of
// language.
void ControllerPropertyModel::retranslateActions()
{
    for (const ControllerActionText &entry : controllerActionTexts)
        setActionTexts(m_actions[size_t(entry.id)], withModelName(entry.text), withModelName(entry.description));
    m_switchUser->setText(controllerTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Switch User...")));
}

void ControllerPropertyModel::reloadIcons()
{
    for (const ControllerActionText &entry : controllerActionTexts)
        if (entry.icon)
            m_actions[size_t(entry.id)]->setIcon(themeIcon(QLatin1String(entry.icon)));
    // Both variants are kept, so that updateProjectState() can swap them without loading an icon.
    m_uploadIcon = themeIcon(QStringLiteral("upload_project"));
    m_uploadDirtyIcon = themeIcon(QStringLiteral("upload_project_dirty"));
    // The dirty icon stands for NoProject, DifferentProject, OlderVersion and NewerVersion.
    // updateProjectState() repeats this test, and the two must agree.
    const bool plain = m_projectState == NoInformation || m_projectState == SameVersion;
    m_actions[UploadProjectAction]->setIcon(plain ? m_uploadIcon : m_uploadDirtyIcon);
}

// An invalid QVariant means that the answer is unknown, which differs from false: Online is
// invalid without a serial, but false for a known controller that cannot be reached. Cached
// firmware and project data are withheld in the same way while the device is unreachable.
QVariant ControllerPropertyModel::value(int32_t id) const
{
    switch (id) {
    // A cloud name wins and is followed by the serial, as in "Lobby (1234)". Without one the model
    // name and serial are used, and without a serial the text is empty.
    case DisplayName:
        if (!m_name.isEmpty())
            return m_name + QStringLiteral(" (") + m_serial + QLatin1Char(')');
        if (!m_serial.isEmpty())
            return deviceModelNameWithSerial(m_serial, ControllerDeviceType, 0);
        return QString();
    case Serial: return m_serial;
    case Capacity: return uint(m_capacity);
    case Online: return m_serial.isEmpty() ? QVariant() : QVariant(has(Reachable));
    case DirectConnection: return has(Reachable) ? QVariant(has(Direct)) : QVariant();
    case CloudStatus: return QVariant::fromValue(m_cloudStatus);
    case OnRemoteSite: return has(OnSite);
    case SiteName: return m_siteName;
    case FirmwareVersion: return has(Reachable) ? QVariant::fromValue(m_firmware) : QVariant();
    case IpAddress: return has(Direct) ? QVariant(m_address.toString()) : QVariant();
    case ControllerProjectState: return has(Reachable) ? QVariant::fromValue(m_projectState) : QVariant();
    case ControllerProjectName: return has(Reachable) ? QVariant(m_projectName) : QVariant();
    default: return QVariant();
    }
}

// CloudStatus also shows for an unreachable device if it has a cloud id. OnRemoteSite stays
// visible but disabled until the facade is connected to a site.
AbstractPropertyModel::Flags ControllerPropertyModel::flags(int32_t id) const
{
    switch (id) {
    case Capacity: return m_serial.isEmpty() ? ControllerHidden : ControllerBoth;
    case CloudStatus: return has(Reachable) || has(CloudId) ? ControllerBoth : ControllerHidden;
    case OnRemoteSite: return m_cloud && m_cloud->isConnectedToSite() ? ControllerBoth : ControllerShown;
    case FirmwareVersion: return has(Reachable) ? ControllerBoth : ControllerHidden;
    case IpAddress: return has(Direct) ? ControllerBoth : ControllerHidden;
    case ControllerProjectState: return has(Reachable) && m_projectState != NoInformation ? ControllerBoth : ControllerHidden;
    default: return ControllerBoth;
    }
}

// Returns true only if the bit flipped, which lets callers use it as the condition for signalling.
// With m_stateBits at 5, clearing a bit of value 4 leaves 1 and returns true; clearing it again
// returns false.
bool ControllerPropertyModel::updateBit(StateBit bit, bool on)
{
    if (has(bit) == on)
        return false;
    m_stateBits = on ? (m_stateBits | bit) : (m_stateBits & ~quint32(bit));
    return true;
}

void ControllerPropertyModel::emitAll(std::initializer_list<int> values, std::initializer_list<int> flagIds)
{
    for (int id : values)
        emitValueChanged(id);
    for (int id : flagIds)
        emitFlagsChanged(id);
}

// setChecked() does not emit triggered, so unticking the action would not stop the flashing by
// itself; the network is told separately.
void ControllerPropertyModel::stopBeacon()
{
    m_network->setIdentifyEnabled(false);
    m_actions[BeaconAction]->setChecked(false);
}

// A project without controller 0 gives an empty serial and a capacity of 0, and passes through the
// same comparisons as a changed one.
void ControllerPropertyModel::refreshFromProject()
{
    const auto controller = Archive::getObject<Controller>(0, 0);
    // Without controller 0 the project has nothing to follow.
    const QString serial = controller ? controller->nameFor(0) : QString();
    const quint32 capacity = controller ? controller->channelCapacity() : 0;
    if (serial != m_serial) {
        // Stored before setKey(), so that anything run from that call already reads the new
        // serial.
        m_serial = serial;
        m_watcher.setKey(NodeKey{ControllerDeviceType, serial});
        // Capacity is hidden while the serial is empty, so going from no serial to "1234" changes
        // its flags even if the number stays the same.
        emitAll({DisplayName, Serial, Online, DirectConnection}, {Capacity, FirmwareVersion, IpAddress,
                                                                  ControllerProjectState, ControllerProjectName});
        // A beacon that was switched on belonged to the previous serial.
        stopBeacon();
    }
    if (capacity != m_capacity) {
        m_capacity = capacity;
        emitValueChanged(Capacity);
    }
}

// Compares what the watcher reports with the cache and signals the differences. The state bits
// come first, because slots run by the later signals call value() and flags(), which test them.
void ControllerPropertyModel::refreshFromNode()
{
    if (updateBit(Reachable, m_watcher.isReachable())) {
        emitAll({Online, DirectConnection}, {CloudStatus, FirmwareVersion, ControllerProjectState, ControllerProjectName});
        // Runs when the device is lost and also when it comes back, so a beacon does not resume
        // unasked.
        stopBeacon();
    }
    if (updateBit(Direct, m_watcher.hasDirectAddress()))
        emitAll({DirectConnection, IpAddress}, {IpAddress});
    if (updateBit(CloudId, m_watcher.hasCloudId()))
        emitFlagsChanged(CloudStatus);
    const NodeInfo info = m_watcher.nodeInfo();
    const Cloud::DeviceStatus status = Cloud::deviceStatusOf(info);
    if (status != m_cloudStatus) {
        m_cloudStatus = status;
        emitValueChanged(CloudStatus);
    }
    if (info.cloud.deviceName != m_name) {
        m_name = info.cloud.deviceName;
        emitValueChanged(DisplayName);
    }
    const bool onSite = status.testFlag(Cloud::HasCloudDeviceId);
    if (updateBit(OnSite, onSite)) {
        // Off site, or without a cloud facade, the name is empty.
        m_siteName = onSite && m_cloud ? m_cloud->siteName(info.cloud.siteId) : QString();
        emitAll({OnRemoteSite, SiteName}, {});
    }
    if (!(info.version == m_firmware)) {
        m_firmware = info.version;
        emitValueChanged(FirmwareVersion);
    }
    if (info.address.ip() != m_address) {
        m_address = info.address.ip();
        emitValueChanged(IpAddress);
    }
    // Not a property, so no signal is sent; openWebInterface() reads it when the action fires.
    m_webUrl = info.webInterfaceUrl();
    const NodeWatcher::ProjectBlock &block = m_watcher.projectBlock();
    if (block.name != m_projectName) {
        m_projectName = block.name;
        emitValueChanged(ControllerProjectName);
    }
    updateProjectState();

    const bool reachable = has(Reachable);
    // Being reachable is not enough for the beacon: a direct address is needed as well.
    m_actions[BeaconAction]->setEnabled(reachable && has(Direct));
    // One port that is not 0, HTTP or HTTPS, is enough to offer the web pages.
    m_actions[ViewWebInterfaceAction]->setEnabled(reachable && (info.httpPort != 0 || info.httpsPort != 0));
    // Offered only while neither cloud flag is set on the device.
    m_actions[AddToRemoteSiteAction]->setVisible(
        !(m_cloudStatus & (Cloud::HasCloudDeviceId | Cloud::CloudStateSet)));
    // A controller without users offers neither log in nor log out. With users, exactly one of the
    // two is visible, and the authentication button appears together with log out.
    const bool secured = reachable && m_watcher.userCount() != 0;
    const bool loggedIn = secured && m_watcher.isUnavailable();
    m_actions[LogInAction]->setVisible(secured && !loggedIn);
    m_actions[LogOutAction]->setVisible(loggedIn);
    m_actions[ChangeAuthenticationActionId]->setVisible(loggedIn);
}

// Works from the general to the particular: is there a valid block, does it name a project, is it
// this project, and last which revision. Revisions are compared only once the uuids match, since
// numbers from different projects say nothing about each other.
void ControllerPropertyModel::updateProjectState()
{
    ProjectState state = NoInformation;
    const NodeWatcher::ProjectBlock block = m_watcher.projectBlock();
    if (block.valid) {
        if (block.uuid.isNull()) {
            state = NoProject;
        } else if (block.uuid != Archive::databaseUuid(Archive::currentDatabaseId())) {
            state = DifferentProject;
        } else {
            const Archive::ObjectPtr<ProjectProvenance> provenance(
                Archive::getObject(0, ProjectProvenance::OBJECT_ID, 0));
            // Without a provenance object the latest key counts as 0, so a device at revision 3 is
            // reported as NewerVersion.
            const quint32 latest = provenance ? provenance->latestKey() : 0;
            // With a latest key of 7, revision 5 gives OlderVersion, 9 gives NewerVersion and 7
            // gives SameVersion.
            state = block.revision < latest ? OlderVersion : block.revision > latest ? NewerVersion : SameVersion;
        }
    }
    if (state == m_projectState)
        return;
    m_projectState = state;
    emitValueChanged(ControllerProjectState);
    emitFlagsChanged(ControllerProjectState);
    const bool plain = state == NoInformation || state == SameVersion;
    m_actions[UploadProjectAction]->setIcon(plain ? m_uploadIcon : m_uploadDirtyIcon);
}

// Reads the project side only; device data arrives through nodeChanged. Upload depends on a
// project being open, not on the device being reachable.
void ControllerPropertyModel::onProjectOpened()
{
    refreshFromProject();
    m_actions[UploadProjectAction]->setEnabled(true);
}

// Resets the caches first and signals afterwards, so a slot reacting to one of the signals at the
// end does not find another property still holding the closed project's data.
void ControllerPropertyModel::onProjectClosed()
{
    stopBeacon();
    m_name.clear();
    m_serial.clear();
    m_capacity = 0;
    m_stateBits = 0;
    m_cloudStatus = Cloud::DeviceStatus();
    m_siteName.clear();
    m_firmware = SoftwareVersion();
    m_address = QHostAddress();
    m_webUrl = QUrl();
    m_projectState = NoInformation;
    m_projectName.clear();
    // An empty key detaches the watcher from the old controller.
    m_watcher.setKey(NodeKey());
    for (int id : properties()) {
        emitValueChanged(id);
        emitFlagsChanged(id);
    }
    m_actions[UploadProjectAction]->setEnabled(false);
}

// Reads through model.value() alone, so any model that answers these two ids will do. The text is
// empty for an invalid state, which is what an unreachable device gives, and for NoInformation.
QString ControllerPropertyModel::projectStateText(const AbstractPropertyModel &model, const QString &controllerText)
{
    const QVariant state = model.value(ControllerProjectState);
    if (!state.isValid())
        return QString();
    switch (state.value<ProjectState>()) {
    case NoProject: return controllerTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "There is no project on %1.")).arg(controllerText);
    case DifferentProject: {
        // The project name may be empty, and the shorter sentence avoids a pair of empty brackets.
        const QString name = model.value(ControllerProjectName).toString();
        if (name.isEmpty())
            return controllerTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "%1 is running a different project."))
                .arg(controllerText);
        // The two-argument arg() replaces both placeholders in one pass. With chained calls, a
        // "%2" inside controllerText would be replaced by the project name.
        return controllerTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "%1 is running a different project (%2)."))
            .arg(controllerText, name);
    }
    case OlderVersion:
        return controllerTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "%1 is running an older version of this project."))
            .arg(controllerText);
    case NewerVersion:
        return controllerTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "%1 is running a newer version of this project."))
            .arg(controllerText);
    case SameVersion:
        return controllerTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "%1 is running this project.")).arg(controllerText);
    default: return QString();
    }
}
