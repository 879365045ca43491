/*
 * Implements the wizard's menu, clock, SNTP, storage and advanced pages. The menu, clock and
 * storage pages show live node state and refresh on nodeChanged, the first two also on a timer
 * while visible. The SNTP and advanced pages work on the editor's edit copy: entered begins the
 * edit and loads the controls, their handlers write to the copy, and canLeave applies or discards
 * it. Constructors leave the translated texts empty for retranslateUi to fill, and the ids of
 * cards and menu items are the wizard's page ids.
 */
#include "orbisk/helpers/controller_configuration/configure_controller_pages.h"

#include "orbisk/helpers/controller_configuration/configure_controller_helper_model.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/information_popup_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/switch_control.h"
#include "orbisk/widgets/util/helper/helper_overlays.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_engine/appengine/byte_size.h"
#include "lx_objects/display_names.h"
#include "os/socket_address.h"
#include "tarnix_widgets/input/ip_address_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Half a second keeps a displayed clock from lagging visibly behind its seconds.
constexpr int REFRESH_MS = 500;

// An empty description also clears the ShowSubtitle bit, leaving the card's other flags alone. The
// style fields are written directly, so the new size and the repaint have to be requested here.
void setCardDescription(CardButton *card, const QString &description)
{
    card->cardStyle.subtitle = description;
    if (description.isEmpty())
        card->cardStyle.flags &= ~quint32(CardStyle::ShowSubtitle);
    else
        card->cardStyle.flags |= CardStyle::ShowSubtitle;
    card->updateGeometry();
    card->update();
}

QVBoxLayout *pageColumn(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// A label, an information button and a stretch on one line.
QWidget *labelRow(QWidget *parent, QLabel *label, InformationPopupButton *button)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(button);
    layout->addStretch(1);
    return row;
}

// State 0 and unknown codes give an empty string, which the menu takes as a cue to show the
// capacity instead. The translation context is spelled out because a free function has no tr of
// its own.
QString storageStatusText(int state)
{
    switch (state) {
    case 1: return QCoreApplication::translate("ConfigureControllerStoragePage", "The storage media is missing.");
    case 2: return QCoreApplication::translate("ConfigureControllerStoragePage", "The storage media is read-only.");
    case 3: return QCoreApplication::translate("ConfigureControllerStoragePage", "The storage media is corrupt.");
    default: return QString();
    }
}

} // namespace

// --- Menu --------------------------------------------------------------------

ConfigureControllerMenuPage::ConfigureControllerMenuPage(HelperWidget *wizard, ConfigureControllerHelperModel *model)
    : HelperPage(wizard), m_model(model), m_title(new LumekTitleLabel(this)), m_explanation(new QLabel(this))
{
    auto *layout = pageColumn(this);
    layout->addWidget(m_title);
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    m_explanation->setWordWrap(true);
    m_explanation->setContentsMargins(0, spacing, 0, spacing);
    m_explanation->hide();
    // These are the values of the wizard's Page enum for network, users, clock, storage and
    // advanced. A change to the enum has to be repeated here and wherever card() is called with a
    // number. The explanation goes right below card 6, above the cards that it says are disabled.
    for (const int id : {6, 8, 11, 15, 16}) {
        auto *card = new CardButton(this);
        m_cards.emplace_back(id, card);
        layout->addWidget(card);
        if (id == 6)
            layout->addWidget(m_explanation);
        connect(card, &CardButton::clicked, this, [this, id] { emit activated(id); });
    }
    layout->addStretch(1);
    setFocusProxy(card(6));
    connect(m_model->editor(), &NodeWatcher::nodeChanged, this, [this] {
        applyEnableRule();
        updateSummaries();
    });
    // The rule has to be applied once by hand, since nodeChanged may not come before the page is
    // shown. The summaries wait for retranslateUi or entered.
    applyEnableRule();
    // The timer is only prepared here; showEvent starts it and hideEvent stops it.
    m_timer.setInterval(REFRESH_MS);
    connect(&m_timer, &QTimer::timeout, this, &ConfigureControllerMenuPage::updateClock);
}

// An id without a card gives null. Callers in this file use the result unchecked, so the ids they
// pass must stay in the constructor's list.
CardButton *ConfigureControllerMenuPage::card(int pageId) const
{
    for (const auto &entry : m_cards)
        if (entry.first == pageId)
            return entry.second;
    return nullptr;
}

bool ConfigureControllerMenuPage::isUsable() const
{
    // Settings other than the network need a controller on the same network and with matching
    // firmware.
    return m_model->editor()->sameNetwork() && m_model->editor()->sameFirmware();
}

void ConfigureControllerMenuPage::applyEnableRule()
{
    const bool usable = isUsable();
    m_explanation->setVisible(!usable);
    // The network card stays enabled, because changing the network settings is the way out when
    // the controller is on a different network.
    for (const auto &entry : m_cards)
        if (entry.first != 6)
            entry.second->setEnabled(usable);
}

QString ConfigureControllerMenuPage::networkSummary(uint32_t flags, uint32_t address, uint32_t netmask)
{
    if (flags & NodeConfig::FLAG_DHCP)
        return tr("Automatic");
    return QString::fromStdString(Tarnix::ipv4ToString(address)) + QLatin1Char('/') +
           QString::number(Tarnix::netmaskPrefixLength(netmask));
}

void ConfigureControllerMenuPage::updateSummaries()
{
    const NodeEditor *editor = m_model->editor();
    const QString name = editor->displayName();
    // A different network is reported ahead of different firmware, so only the first obstacle is
    // named when both apply.
    if (!editor->sameNetwork())
        m_explanation->setText(tr("The following options are disabled because %1 is on a different network. "
                                  "Try changing the network settings.")
                                   .arg(name));
    else if (editor->sameFirmware())
        m_explanation->clear();
    else
        m_explanation->setText(tr("The following options are disabled because %1 is running a different firmware "
                                  "version. Try reloading the firmware.")
                                   .arg(name));
    const NodeNetworkConfig &current = editor->networkConfig();
    // The network summary is set before the usability test, as that card remains in use either
    // way.
    setCardDescription(card(6), networkSummary(current.flags, current.address, current.netmask));
    const bool usable = isUsable();
    if (!usable) {
        // Stale values are blanked on the disabled cards. Card 16 is not in the list because it
        // never gets a description.
        for (const int id : {8, 11, 15})
            setCardDescription(card(id), QString());
        return;
    }
    const int users = editor->userCount();
    // No accounts means that security is off, so zero gets its own sentence instead of a count.
    setCardDescription(card(8), users > 0 ? tr("%n user account(s)", nullptr, users)
                                          : tr("No user accounts. Security is disabled."));
    // A storage problem takes the place of the capacity: state 2 shows the read-only message,
    // state 0 the formatted size.
    const QString status = storageStatusText(editor->storageState());
    setCardDescription(card(15), status.isEmpty() ? formatByteSize(editor->storageCapacity()) : status);
    updateClock();
}

void ConfigureControllerMenuPage::updateClock()
{
    // Without this test the next timer tick would refill the clock description that
    // updateSummaries has just blanked.
    if (isUsable())
        setCardDescription(card(11), m_model->editor()->currentTimeTextAtNode());
}

void ConfigureControllerMenuPage::retranslateUi()
{
    m_title->setText(tr("Settings"));
    card(6)->setText(tr("Network"));
    card(8)->setText(tr("Users"));
    card(11)->setText(tr("Clock"));
    card(15)->setText(tr("Storage"));
    card(16)->setText(tr("Advanced"));
    // The summaries contain translated words too, so they are rebuilt along with the card titles.
    updateSummaries();
    setFinishButtonText(tr("Close"));
}

void ConfigureControllerMenuPage::entered()
{
    updateSummaries();
}

void ConfigureControllerMenuPage::showEvent(QShowEvent *event)
{
    HelperPage::showEvent(event);
    // The first tick comes only after a full interval, so the time is brought up to date right
    // away.
    updateClock();
    m_timer.start();
}

void ConfigureControllerMenuPage::hideEvent(QHideEvent *event)
{
    // A hidden page has no need to poll, and the next showEvent starts the timer again.
    m_timer.stop();
    HelperPage::hideEvent(event);
}

// --- Clock -------------------------------------------------------------------

ConfigureControllerClockPage::ConfigureControllerClockPage(HelperWidget *wizard, ConfigureControllerHelperModel *model)
    : HelperMenuPage(wizard), m_model(model)
{
    // 12 and 14 are the wizard's SetClockPage and SntpPage. They serve both as keys for
    // setItemText and setItemDescription and as the data that the wizard turns into a page id.
    addItem(HelperMenuItem{QString(), QStringLiteral(" "), 0, 12u});
    addItem(HelperMenuItem{QString(), QStringLiteral(" "), 0, 14u});
    // Only the SNTP state follows nodeChanged; the time runs on between changes and is left to the
    // timer.
    connect(m_model->editor(), &NodeWatcher::nodeChanged, this, [this] { updateSntp(); });
    m_timer.setInterval(REFRESH_MS);
    connect(&m_timer, &QTimer::timeout, this, [this] { updateTime(); });
}

void ConfigureControllerClockPage::updateSntp()
{
    const bool on = m_model->editor()->config().flags & NodeConfig::FLAG_SNTP;
    setItemDescription(14u, on ? tr("Enabled") : tr("Disabled"));
}

void ConfigureControllerClockPage::updateTime()
{
    setItemDescription(12u, m_model->editor()->currentTimeTextAtNode());
}

void ConfigureControllerClockPage::retranslateUi()
{
    setTitle(tr("Clock settings"));
    setItemText(12u, tr("Set the time and date"));
    setItemText(14u, tr("Configure SNTP"));
    // The time needs no call here, as showEvent and the timer write it.
    updateSntp();
    setFinishButtonText(tr("Close"));
}

void ConfigureControllerClockPage::showEvent(QShowEvent *event)
{
    HelperMenuPage::showEvent(event);
    updateTime();
    m_timer.start();
}

void ConfigureControllerClockPage::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    HelperMenuPage::hideEvent(event);
}

// --- SNTP --------------------------------------------------------------------

bool leaveNodeEditPage(NodeEditor *editor, HelperLeaveReason reason)
{
    // Back and Cancel drop the edit copy and may leave in any case. Finish may leave only if apply
    // returns true, so a failed apply keeps the user on the page with the edits. Other reasons are
    // refused.
    switch (reason) {
    case HelperLeave::Back:
    case HelperLeave::Cancel: editor->discard(); return true;
    case HelperLeave::Finish: return editor->apply();
    default: return false;
    }
}

namespace {

// The seconds are stored as item data, and entries are looked up by them, so each value may appear
// only once.
const struct
{
    uint32_t seconds;
    const char *text;
} SNTP_INTERVALS[] = {
    {0, QT_TRANSLATE_NOOP("HelperPage", "Automatic")},   {60, QT_TRANSLATE_NOOP("HelperPage", "1 minute")},
    {300, QT_TRANSLATE_NOOP("HelperPage", "5 minutes")}, {900, QT_TRANSLATE_NOOP("HelperPage", "15 minutes")},
    {3600, QT_TRANSLATE_NOOP("HelperPage", "1 hour")},   {86400, QT_TRANSLATE_NOOP("HelperPage", "1 day")},
};

} // namespace

ConfigureControllerSntpPage::ConfigureControllerSntpPage(HelperWidget *wizard, NodeEditor *editor)
    : HelperPage(wizard), m_editor(editor), m_title(new LumekTitleLabel(this)), m_question(new QLabel(this)),
      m_switch(new SwitchControl(this)), m_serverLabel(new QLabel(this)), m_address(new IPAddressEdit(this)),
      m_intervalLabel(new QLabel(this)), m_interval(new QComboBox(this))
{
    m_question->setWordWrap(true);
    auto *layout = pageColumn(this);
    layout->addWidget(m_title);
    layout->addWidget(m_question);
    layout->addWidget(m_switch);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_serverLabel);
    layout->addWidget(m_address);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_intervalLabel);
    layout->addWidget(m_interval);
    layout->addStretch(1);
    // Items are added before the signals are connected. The first item added to an empty combo box
    // makes index 0 current and emits currentIndexChanged, which would otherwise write an interval
    // into the edit copy before any edit has begun.
    for (const auto &choice : SNTP_INTERVALS)
        m_interval->addItem(QString(), choice.seconds);
    setFocusProxy(m_address);
    setTabOrder(m_switch, m_address);
    setTabOrder(m_address, m_interval);

    connect(m_switch, &SwitchControl::toggled, this, [this](bool on) {
        NodeNetworkConfig &copy = m_editor->editedConfig();
        // Only the SNTP bit changes; the other flags in the shared copy, such as DHCP and the
        // watchdog, must survive.
        copy.flags = on ? copy.flags | NodeConfig::FLAG_SNTP : copy.flags & ~NodeConfig::FLAG_SNTP;
        // The fields are shown before the focus moves, so that the address field is visible when
        // it receives it.
        showDependents(on);
        if (on)
            m_address->setFocus(Qt::OtherFocusReason);
        emit validityChanged();
    });
    connect(m_address, &IPAddressEdit::addressEdited, this, [this] {
        m_editor->editedConfig().sntpServer = m_address->address();
        emit validityChanged();
    });
    connect(m_interval, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        // Index -1 means no selection. Its item data would convert to 0, which is the value for
        // Automatic, and so overwrite the interval.
        if (index >= 0)
            m_editor->editedConfig().sntpInterval = m_interval->itemData(index).toUInt();
        emit validityChanged();
    });
}

void ConfigureControllerSntpPage::showDependents(bool on)
{
    for (QWidget *widget : {static_cast<QWidget *>(m_serverLabel), static_cast<QWidget *>(m_address),
                            static_cast<QWidget *>(m_intervalLabel), static_cast<QWidget *>(m_interval)})
        widget->setVisible(on);
}

void ConfigureControllerSntpPage::entered()
{
    // beginEdit must come before the copy is read, since the controls are loaded from it.
    m_editor->beginEdit();
    const NodeNetworkConfig &copy = m_editor->editedConfig();
    const bool on = copy.flags & NodeConfig::FLAG_SNTP;
    {
        // Loading the controls must not look like user input: toggled would write to the copy and
        // could move the focus. As its handler does not run, showDependents is called by hand
        // below.
        const QSignalBlocker a(m_switch), b(m_address), c(m_interval);
        m_switch->setChecked(on);
        m_address->setAddress(copy.sntpServer);
        // An interval outside the table, such as 120, is not found, so the box shows no selection.
        // The copy keeps 120 until the user picks an entry.
        m_interval->setCurrentIndex(m_interval->findData(copy.sntpInterval));
    }
    showDependents(on);
    emit validityChanged();
}

// Commit needs a change and, with SNTP on, a server address. Switching SNTP on with server 0 is
// incomplete; switching it off with server 0 is complete.
bool ConfigureControllerSntpPage::isComplete() const
{
    if (!m_editor->hasChanges())
        return false;
    const NodeNetworkConfig &copy = const_cast<NodeEditor *>(m_editor)->editedConfig();
    return !((copy.flags & NodeConfig::FLAG_SNTP) && copy.sntpServer == 0);
}

bool ConfigureControllerSntpPage::canLeave(HelperLeaveReason reason)
{
    return leaveNodeEditPage(m_editor, reason);
}

void ConfigureControllerSntpPage::retranslateUi()
{
    m_title->setText(tr("Configure SNTP"));
    m_question->setText(tr("Do you want to enable SNTP on the %1?").arg(m_editor->modelName()));
    m_serverLabel->setText(tr("Enter the address of the server"));
    m_intervalLabel->setText(tr("What is the refresh interval?"));
    // Entries are found by their seconds, not by position, so the order of the table does not
    // matter.
    for (const auto &choice : SNTP_INTERVALS)
        m_interval->setItemText(m_interval->findData(choice.seconds), tr(choice.text));
    setFinishButtonText(tr("Commit"));
}

// --- Storage -----------------------------------------------------------------

ConfigureControllerStoragePage::ConfigureControllerStoragePage(HelperWidget *wizard,
                                                               ConfigureControllerHelperModel *model)
    : HelperPage(wizard), m_model(model), m_title(new LumekTitleLabel(this)), m_status(new QLabel(this)),
      m_information(new InformationPopupButton(this)), m_capacity(new QLabel(this)), m_format(new CardButton(this))
{
    auto *layout = pageColumn(this);
    layout->addWidget(m_title);
    m_statusRow = labelRow(this, m_status, m_information);
    layout->addWidget(m_statusRow);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_capacity);
    layout->addItem(createScaledSpacer());
    // The format card always has a subtitle, set in retranslateUi, so the flag is switched on
    // once.
    m_format->cardStyle.flags |= CardStyle::ShowSubtitle;
    layout->addWidget(m_format);
    layout->addStretch(1);
    connect(m_format, &CardButton::clicked, this, &ConfigureControllerStoragePage::askToFormat);
    connect(m_model->editor(), &NodeWatcher::nodeChanged, this, &ConfigureControllerStoragePage::refresh);
}

// State 0 shows the capacity and an enabled format card. State 1 (missing) shows only the status,
// as there is nothing to measure or format. State 2 (read-only) adds the capacity and a disabled
// format card. State 3 (corrupt) also shows the information button and allows formatting, which is
// the suggested remedy.
void ConfigureControllerStoragePage::refresh()
{
    const NodeEditor *editor = m_model->editor();
    const int state = editor->storageState();
    m_status->setText(storageStatusText(state));
    m_information->setText(
        state == 3 ? tr("The internal storage is corrupted. Try formatting it to resolve the issue.") : QString());
    m_capacity->setText(tr("The storage capacity is %1.").arg(formatByteSize(editor->storageCapacity())));
    m_information->setVisible(state == 3);
    m_statusRow->setVisible(state != 0);
    m_capacity->setVisible(state != 1);
    m_format->setVisible(state != 1);
    m_format->setEnabled(state == 0 || state == 3);
}

void ConfigureControllerStoragePage::askToFormat()
{
    NodeEditor *editor = m_model->editor();
    // Cancel carries false and Format storage true. An empty answer also converts to false, so
    // nothing is erased without an explicit choice.
    const QVariant answer =
        askQuestion(tr("Are you sure that you want to format the internal storage?"),
                    tr("All data will be lost and the %1 will reboot.").arg(editor->modelName()),
                    {OverlayButton{tr("Cancel"), 3, false}, OverlayButton{tr("Format storage"), 2, true}});
    if (!answer.toBool())
        return;
    // The controller may have gone while the question was open, so the result of sending is
    // checked before a reboot is announced.
    if (!editor->formatStorage()) {
        // Silence here would read as a format under way.
        showMessage(tr("The storage couldn't be formatted."),
                    tr("The request could not be sent: %1 is not connected.").arg(editor->displayName()),
                    tr("Ok"));
        return;
    }
    // The wizard responds by arming the reboot wait and showing it, so this must not be emitted
    // unless the request went out.
    emit formatStarted();
}

void ConfigureControllerStoragePage::entered()
{
    refresh();
}

void ConfigureControllerStoragePage::retranslateUi()
{
    m_title->setText(tr("Storage settings"));
    // The status and capacity sentences are translated as well, and refresh writes them.
    refresh();
    m_format->setText(tr("Format"));
    m_format->cardStyle.subtitle = tr("Formatting the internal storage of %1 will erase all project data.")
                                       .arg(m_model->editor()->displayName());
    // The subtitle was written straight into the style, so the layout has to be told that the
    // card's size may have changed.
    m_format->updateGeometry();
    setFinishButtonText(tr("Close"));
}

// --- Advanced ----------------------------------------------------------------

ConfigureControllerAdvancedPage::ConfigureControllerAdvancedPage(HelperWidget *wizard, NodeEditor *editor)
    : HelperPage(wizard), m_editor(editor), m_title(new LumekTitleLabel(this)), m_question(new QLabel(this)),
      m_watchdogInfo(new InformationPopupButton(this)), m_switch(new SwitchControl(this)),
      m_logLabel(new QLabel(this)), m_logInfo(new InformationPopupButton(this)), m_logLevel(new QComboBox(this))
{
    auto *layout = pageColumn(this);
    layout->addWidget(m_title);
    layout->addWidget(labelRow(this, m_question, m_watchdogInfo));
    layout->addWidget(m_switch);
    layout->addItem(createScaledSpacer());
    layout->addWidget(labelRow(this, m_logLabel, m_logInfo));
    layout->addWidget(m_logLevel);
    layout->addStretch(1);
    setFocusProxy(m_switch);
    // Each item carries its level from 0 to 5 as data; the handlers and the naming loop read that
    // data instead of relying on the index.
    for (int level = 0; level <= 5; ++level)
        m_logLevel->addItem(QString(), level);
    connect(m_switch, &SwitchControl::toggled, this, [this](bool on) {
        NodeNetworkConfig &copy = m_editor->editedConfig();
        // Sets or clears the watchdog bit alone, leaving the other flags of the copy as they were.
        copy.flags = on ? copy.flags | NodeConfig::FLAG_WATCHDOG : copy.flags & ~NodeConfig::FLAG_WATCHDOG;
        emit validityChanged();
    });
    // activated is emitted for a user's choice only, so filling the box or selecting an entry in
    // code does not write to the copy.
    connect(m_logLevel, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        m_editor->editedConfig().logLevel = uint8_t(m_logLevel->itemData(index).toInt());
        emit validityChanged();
    });
}

void ConfigureControllerAdvancedPage::entered()
{
    // Starts the edit before the controls are loaded from the copy, as on the SNTP page.
    m_editor->beginEdit();
    const NodeNetworkConfig &copy = m_editor->editedConfig();
    {
        // With signals blocked, setting the switch does not run the toggled handler and write the
        // value back.
        const QSignalBlocker a(m_switch), b(m_logLevel);
        m_switch->setChecked(copy.flags & NodeConfig::FLAG_WATCHDOG);
        // The items hold int values, so the 8-bit level is converted to the same type for the
        // lookup.
        m_logLevel->setCurrentIndex(m_logLevel->findData(int(copy.logLevel)));
    }
    emit validityChanged();
}

bool ConfigureControllerAdvancedPage::isComplete() const
{
    // Both controls offer only valid values, so a change is enough to commit.
    return m_editor->hasChanges();
}

bool ConfigureControllerAdvancedPage::canLeave(HelperLeaveReason reason)
{
    return leaveNodeEditPage(m_editor, reason);
}

void ConfigureControllerAdvancedPage::retranslateUi()
{
    const QString model = m_editor->modelName();
    m_title->setText(tr("Advanced settings"));
    m_question->setText(tr("Do you want to enable the watchdog on the %1?").arg(model));
    m_watchdogInfo->setText(
        tr("The hardware watchdog will reset the %1 automatically in case of a software crash as a result of either "
           "a bug or a random electromagnetic event such as a power brown-out or spike, nearby lightning strike or "
           "static discharge.\nYou are advised to only disable the watchdog to troubleshoot a problem.")
            .arg(model));
    m_logLabel->setText(tr("Set the log level"));
    m_logInfo->setText(tr("For the best performance, set the log level to Normal once commissioning is complete."));
    // Names are taken from each item's stored level, and renaming the items leaves the selection
    // as it is.
    for (int i = 0; i < m_logLevel->count(); ++i)
        m_logLevel->setItemText(i, DisplayNames::logLevelName(m_logLevel->itemData(i).toInt()));
    setFinishButtonText(tr("Commit"));
}
