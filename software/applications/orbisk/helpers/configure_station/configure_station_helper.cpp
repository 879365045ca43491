/*
 * Runs the dialog that configures a station's network and display. The helper owns a model with
 * two editors for the same node, one for the node and its network and one for the display
 * settings, and its pages read and write through them. Node changes drive the flow: an unreachable
 * station sends the user to the start page, a reachable one leads on to the menu. From the menu
 * the user opens the network or display page and comes back. After a network change a wait page
 * stays until the station has been seen again.
 */
#include "orbisk/helpers/configure_station/configure_station_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/controller/configure_device_network_page.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"
#include "orbisk/helpers/controller_configuration/configure_controller_pages.h"
#include "orbisk/shell/future_variant.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_segmented_control.h"

#include "lx_objects/interface/touch_pages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Looks the texts up under the shared HelperPage context, whichever class asks.
QString stationPageTr(const char *text)
{
    return QCoreApplication::translate("HelperPage", text);
}

// Longest timeout in minutes, which is 24 hours. It limits the spin boxes and marks larger stored
// values as invalid in the menu.
constexpr int StationMaxTimeout = 1440;

// The style is a plain public member, so changing it tells the widget nothing. The size hint and
// the painting have to be refreshed explicitly.
void setStationCardDescription(CardButton *card, const QString &description)
{
    card->cardStyle.subtitle = description;
    card->updateGeometry();
    card->update();
}

} // namespace

ConfigureStationHelperModel::ConfigureStationHelperModel(NodeController *controller, const NodeKey &key,
                                                         QObject *parent)
    : QObject(parent), m_node(controller), m_device(controller)
{
    // Both editors get the same key and so describe one station.
    m_node.setKey(key);
    m_device.setKey(key);
}

ConfigureStationStartPage::ConfigureStationStartPage(QWidget *wizard, NodeEditor *editor)
    : HelperPage(wizard), m_editor(editor), m_header(new LumekHeaderLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addStretch(1);
    // A node change can alter both the message and isComplete(), so the text is renewed and the
    // wizard is told to ask again.
    connect(editor, &NodeWatcher::nodeChanged, this, [this] {
        retranslateUi();
        emit validityChanged();
    });
    retranslateUi();
}

// The title speaks of reachability, the subtitle of its cause. A missing serial number is reported
// first, since a device that isn't assigned can't be online either.
void ConfigureStationStartPage::retranslateUi()
{
    const bool reachable = m_editor->isReachable();
    m_header->setTitle(reachable ? QString() : stationPageTr("The device cannot be configured."));
    if (m_editor->key().serial.isEmpty())
        m_header->setSubtitle(stationPageTr("A device has not been assigned."));
    else
        m_header->setSubtitle(reachable ? QString() : stationPageTr("The device is not online."));
}

bool ConfigureStationStartPage::isComplete() const
{
    return m_editor->isReachable();
}

ConfigureStationMenuPage::ConfigureStationMenuPage(QWidget *wizard, ConfigureStationHelperModel *model)
    : HelperPage(wizard), m_model(model), m_title(new LumekTitleLabel(this)), m_network(new CardButton(this)),
      m_status(new QLabel(this)), m_display(new CardButton(this))
{
    for (CardButton *card : {m_network, m_display})
        card->cardStyle.flags |= CardStyle::ShowChevron | CardStyle::ShowSubtitle;
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    m_status->setWordWrap(true);
    m_status->setContentsMargins(0, spacing, 0, spacing);
    m_status->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_network);
    layout->addWidget(m_status);
    layout->addWidget(m_display);
    layout->addStretch(1);
    setFocusProxy(m_network);
    // The page just names its target; the helper switches pages in response to the signal.
    connect(m_network, &CardButton::clicked, this, [this] { emit pageSelected(ConfigureStationHelper::NetworkPage); });
    connect(m_display, &CardButton::clicked, this, [this] { emit pageSelected(ConfigureStationHelper::DisplayPage); });
    // The two cards draw on different editors, so both have to trigger a refresh.
    connect(model->nodeEditor(), &NodeWatcher::nodeChanged, this, &ConfigureStationMenuPage::refresh);
    connect(model->deviceEditor(), &NodeWatcher::nodeChanged, this, &ConfigureStationMenuPage::refresh);
    retranslateUi();
}

void ConfigureStationMenuPage::refresh()
{
    updateStatus();
    updateDescriptions();
}

void ConfigureStationMenuPage::entered()
{
    refresh();
}

void ConfigureStationMenuPage::retranslateUi()
{
    m_title->setText(stationPageTr("Settings"));
    m_network->setText(stationPageTr("Network"));
    m_display->setText(stationPageTr("Display"));
    refresh();
}

// Reports one obstacle at a time, the network before the firmware. Any obstacle disables the
// display card, but the network card stays usable because changing the network settings is the
// suggested remedy.
void ConfigureStationMenuPage::updateStatus()
{
    const NodeEditor *editor = m_model->nodeEditor();
    QString status;
    if (!editor->sameNetwork())
        status = stationPageTr("The following options are disabled because %1 is on a different network. Try changing the "
                        "network settings.")
                     .arg(editor->displayName());
    else if (!editor->sameFirmware())
        status = stationPageTr("The following options are disabled because %1 is running a different firmware version. Try "
                        "reloading the firmware.")
                     .arg(editor->displayName());
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
    m_display->setEnabled(status.isEmpty());
}

// Checks the stored values before describing them: an orientation above 2 or a timeout above 1440
// gives the text for invalid settings.
QString ConfigureStationMenuPage::displaySummary(const RemoteDeviceSettings &settings)
{
    if (settings.orientation > 2 || settings.inactiveTimeout > StationMaxTimeout || settings.offTimeout > StationMaxTimeout)
        return stationPageTr("Invalid settings");
    // Scales 0 to 255 to a percentage and rounds down: 128 gives 50, 254 gives 99 and 255 gives
    // 100.
    const int percent = settings.normalBrightness * 100 / 255;
    return Touch::orientationText(settings.orientation) + QStringLiteral(", ") +
           QCoreApplication::translate("HelperPage", "Brightness: %n%", nullptr, percent);
}

void ConfigureStationMenuPage::updateDescriptions()
{
    const NodeNetworkConfig &network = m_model->nodeEditor()->networkConfig();
    setStationCardDescription(m_network,
                       ConfigureControllerMenuPage::networkSummary(network.flags, network.address, network.netmask));
    setStationCardDescription(m_display, displaySummary(m_model->deviceEditor()->remoteSettings()));
}

ConfigureStationDisplayPage::ConfigureStationDisplayPage(QWidget *wizard, RemoteDeviceEditor *editor)
    : HelperPage(wizard), m_editor(editor), m_title(new LumekTitleLabel(this)), m_orientationLabel(new QLabel(this)),
      m_orientation(new LumekSegmentedControl(this)), m_normalLabel(new QLabel(this)),
      m_normal(new QSlider(Qt::Horizontal, this)), m_inactiveTimeoutLabel(new QLabel(this)),
      m_inactiveTimeout(new QSpinBox(this)), m_inactiveLabel(new QLabel(this)),
      m_inactive(new QSlider(Qt::Horizontal, this)), m_offTimeoutLabel(new QLabel(this)), m_offTimeout(new QSpinBox(this))
{
    // The segments carry the orientation as data and get their texts in retranslateUi(). entered()
    // and edited() go by the data.
    m_orientation->addSegment(QString(), 0);
    m_orientation->addSegment(QString(), 1);
    for (QSlider *slider : {m_normal, m_inactive}) {
        // Starts at 1, so neither brightness can be set to 0 here. Range and limits are set before
        // the signals are connected, so the adjustment they cause doesn't reach edited().
        slider->setRange(1, 255);
        slider->setMinimumWidth(256);
    }
    for (QSpinBox *box : {m_inactiveTimeout, m_offTimeout})
        box->setRange(0, StationMaxTimeout);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_orientationLabel);
    layout->addWidget(m_orientation, 0, Qt::AlignLeft);
    layout->addWidget(m_normalLabel);
    layout->addWidget(m_normal, 0, Qt::AlignLeft);
    layout->addWidget(m_inactiveTimeoutLabel);
    layout->addWidget(m_inactiveTimeout, 0, Qt::AlignLeft);
    layout->addWidget(m_inactiveLabel);
    layout->addWidget(m_inactive, 0, Qt::AlignLeft);
    layout->addWidget(m_offTimeoutLabel);
    layout->addWidget(m_offTimeout, 0, Qt::AlignLeft);
    layout->addStretch(1);
    // The inactive brightness never exceeds the normal one.
    connect(m_normal, &QSlider::valueChanged, this, [this](int value) {
        // Lowering normal from 200 to 80 with inactive at 120 pulls inactive down to 80. Its own
        // handler then finds the two equal and changes nothing back, so the sliders don't chase
        // each other.
        if (m_inactive->value() > value)
            m_inactive->setValue(value);
        edited();
    });
    // The opposite direction: raising inactive above normal takes normal up with it.
    connect(m_inactive, &QSlider::valueChanged, this, [this](int value) {
        if (m_normal->value() < value)
            m_normal->setValue(value);
        edited();
    });
    connect(m_orientation, &SegmentedControl::currentIndexChanged, this, [this] { edited(); });
    for (QSpinBox *box : {m_inactiveTimeout, m_offTimeout})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { edited(); });
    retranslateUi();
}

ConfigureStationDisplayPage::~ConfigureStationDisplayPage() = default;

void ConfigureStationDisplayPage::retranslateUi()
{
    m_title->setText(stationPageTr("Configure display"));
    m_orientationLabel->setText(stationPageTr("Orientation"));
    m_orientation->setSegmentText(0, Touch::orientationText(Touch::Landscape));
    m_orientation->setSegmentText(1, Touch::orientationText(Touch::Portrait));
    m_normalLabel->setText(stationPageTr("Normal Screen Brightness"));
    m_inactiveTimeoutLabel->setText(stationPageTr("Inactive Timeout"));
    m_inactiveLabel->setText(stationPageTr("Inactive Screen Brightness"));
    m_offTimeoutLabel->setText(stationPageTr("Off Timeout"));
    for (QSpinBox *box : {m_inactiveTimeout, m_offTimeout})
        box->setSuffix(stationPageTr("mins"));
    setFinishButtonText(stationPageTr("Commit"));
}

// Opens an edit and loads its values into the widgets. The signals still fire and the sliders
// still adjust each other, but m_loading keeps edited() from writing a half-loaded state back.
void ConfigureStationDisplayPage::entered()
{
    m_editor->beginEdit();
    // Taken as a copy, so the values to load stay fixed whatever happens to the edit.
    const RemoteDeviceSettings settings = m_editor->editedSettings();
    m_loading = true;
    m_orientation->setCurrentIndex(m_orientation->findData(int(settings.orientation)));
    m_normal->setValue(settings.normalBrightness);
    m_inactiveTimeout->setValue(settings.inactiveTimeout);
    // Setting the inactive slider last raises a normal brightness below it.
    m_inactive->setValue(settings.inactiveBrightness);
    m_offTimeout->setValue(settings.offTimeout);
    m_loading = false;
    // Writes the finished widget state to the edit once. A value that a range or the slider rule
    // has changed therefore ends up in the edit too.
    edited();
}

// Copies the widgets to the pending edit and lets the wizard check isComplete() again. Nothing is
// sent to the station until canLeave() applies the edit.
void ConfigureStationDisplayPage::edited()
{
    if (m_loading)
        return;
    RemoteDeviceSettings &edit = m_editor->editedSettings();
    const QVariant orientation = m_orientation->currentData();
    // Without a selected segment the orientation already in the edit is kept.
    if (orientation.isValid())
        edit.orientation = uint8_t(orientation.toInt());
    edit.normalBrightness = uint8_t(m_normal->value());
    edit.inactiveBrightness = uint8_t(m_inactive->value());
    edit.inactiveTimeout = uint16_t(m_inactiveTimeout->value());
    edit.offTimeout = uint16_t(m_offTimeout->value());
    emit validityChanged();
}

// The page counts as complete once the edit differs from the station's settings, so there is
// nothing to commit before that.
bool ConfigureStationDisplayPage::isComplete() const
{
    return m_editor->hasChanges();
}

// Decides what becomes of the edit. Back and Cancel throw it away; Next and Finish apply it and
// keep the user on the page if that fails. Any other reason is refused.
bool ConfigureStationDisplayPage::canLeave(HelperLeaveReason reason)
{
    switch (reason) {
    case HelperLeave::Back:
    case HelperLeave::Cancel: m_editor->discard(); return true;
    case HelperLeave::Next:
    case HelperLeave::Finish:
        if (m_editor->apply())
            return true;
        // Drops an earlier failure message before the next one is created; the assignment alone
        // would create the new one first.
        m_failure.reset();
        m_failure = showMessageAsync(stationPageTr("Failed to set display settings"), stationPageTr("An unknown error occurred."),
                                     stationPageTr("OK"));
        return false;
    default: return false;
    }
}

// A failure message doesn't outlast the page it belongs to.
void ConfigureStationDisplayPage::hideEvent(QHideEvent *event)
{
    m_failure.reset();
    HelperPage::hideEvent(event);
}

ConfigureStationHelper::ConfigureStationHelper(LumekAppEngine *engine, const NodeKey &station, QWidget *parent)
    : HelperWidget(parent), m_model(new ConfigureStationHelperModel(engine->nodeController(), station, this))
{
    m_start = new ConfigureStationStartPage(this, m_model->nodeEditor());
    m_start->setButtonMask(HelperButton::Cancel);
    addPage(StartPage, m_start);

    m_menu = new ConfigureStationMenuPage(this, m_model);
    m_menu->setButtonMask(HelperButton::Finish);
    addPage(MenuPage, m_menu);
    connect(m_menu, &ConfigureStationMenuPage::pageSelected, this, [this](int page) { setCurrentPage(page); });

    // Cancel on the wait, display and network pages runs this and leads back to the menu.
    const auto toMenu = [this] {
        returnToPage(MenuPage);
        return false;
    };
    m_wait = new WaitForPredicatePage(this);
    m_wait->setButtonMask(HelperButton::Back | HelperButton::Cancel);
    m_wait->setCancelHandler(toMenu);
    addPage(WaitPage, m_wait);
    // Queued, so the page change happens from the event loop, after the wait page has finished
    // emitting its signal.
    connect(m_wait, &AbstractHelperProgressPage::complete, this, [this] { returnToPage(MenuPage); },
            Qt::QueuedConnection);

    m_display = new ConfigureStationDisplayPage(this, m_model->deviceEditor());
    m_display->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    m_display->setCancelHandler(toMenu);
    addPage(DisplayPage, m_display);

    auto *network = new ConfigureDeviceNetworkPage(this, m_model->nodeEditor());
    network->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    network->setCancelHandler(toMenu);
    addPage(NetworkPage, network);

    connect(m_model->nodeEditor(), &NodeWatcher::nodeChanged, this, &ConfigureStationHelper::onNodeChanged);
    // Comes last because it sets the wait page's text and needs that page to exist.
    retranslateUi();
}

ConfigureStationHelper::~ConfigureStationHelper() = default;

void ConfigureStationHelper::retranslateUi()
{
    const NodeEditor *editor = m_model->nodeEditor();
    // A station without a serial number isn't tied to a device yet, so the model name stands in
    // for the display name.
    const QString name = editor->key().serial.isEmpty() ? editor->modelName() : editor->displayName();
    setHeaderText(tr("Configure %1").arg(name));
    m_wait->text = tr("Configuring network...");
    HelperWidget::retranslateUi();
}

QString ConfigureStationHelper::finishButtonText() const
{
    return tr("Close");
}

// The last entry of the history is the page on screen. An empty history, as before start(), gives
// -1.
HelperPageId ConfigureStationHelper::currentPageId() const
{
    return pageHistory().empty() ? HelperPageId(-1) : pageHistory().back().id;
}

bool ConfigureStationHelper::start()
{
    // A reachable station opens on the menu, with the start page placed beneath it in the history
    // so that onNodeChanged() can return there. Otherwise the start page is shown and waits for
    // the station.
    if (m_model->nodeEditor()->isReachable())
        setPageHistory({StartPage, MenuPage});
    else
        setCurrentPage(StartPage);
    return true;
}

// Keeps the page in line with reachability. Losing the station leaves any other page for the start
// page, and its return opens the menu, not the page that was left. Before start() the id is -1 and
// neither case applies.
void ConfigureStationHelper::onNodeChanged()
{
    const bool reachable = m_model->nodeEditor()->isReachable();
    const HelperPageId current = currentPageId();
    if (current != StartPage && current >= 0 && !reachable)
        returnToPage(StartPage);
    else if (current == StartPage && reachable)
        setCurrentPage(MenuPage);
}

// Finish closes the helper from the menu, where the result is true. On the display and network
// pages it ends that page's work, moves on and returns false.
bool ConfigureStationHelper::finish()
{
    switch (currentPageId()) {
    case DisplayPage: returnToPage(MenuPage); return false;
    case NetworkPage: {
        // The network's own clock, so the wait compares like with like.
        NodeController *controller = m_model->nodeEditor()->controller();
        // Without a controller the start time is 0, so any later positive time counts as seen.
        const int64_t since = controller ? controller->now() : 0;
        NodeEditor *editor = m_model->nodeEditor();
        // Holds once the station has been heard from strictly after the change. With since at
        // 5000, a lastSeen of 4900 or 5000 keeps waiting and 5001 ends the wait. The time is
        // captured by value, while the editor is read afresh on each check.
        m_wait->setPredicate(Predicate::wrap([editor, since] { return editor->nodeInfo().lastSeen > since; }));
        setCurrentPage(WaitPage);
        return false;
    }
    default: return true;
    }
}
