/*
 * Lets the user edit a controller's network settings in a working copy held by the NodeEditor.
 * Entering the page starts the edit and fills the fields; from then on field signals write
 * straight into the copy and report that validity may have changed. Leaving backwards or by
 * cancelling discards the copy. Leaving forwards checks static settings and then applies the copy,
 * and the result of that decides whether the page may be left.
 */
#include "orbisk/helpers/controller/configure_device_network_page.h"

#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_watcher.h"

#include "os/socket_address.h"
#include "tarnix_widgets/input/ip_address_edit.h"
#include "tarnix_widgets/input/ip_configuration_widget.h"

#include <QGridLayout>
#include <QHostAddress>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Tested in the flags of the edit copy. When set, the DNS fields are disabled and the address
// checks are skipped.
constexpr uint32_t DhcpFlag = 1;

// Links a bit of the problem mask from checkIpv4Settings() to a message and to the field that gets
// the focus.
struct ValidationRow
{
    uint32_t bit;
    // Source text, marked for translation but not yet translated. validateSettings() passes it to
    // tr() when it is shown, so it follows the current language even though the table is static.
    const char *text;
    int field;
};

// In the order the checks run; the first failure is the one shown.
const ValidationRow ValidationRows[] = {
    {Tarnix::IPV4_ADDRESS_ZERO, QT_TRANSLATE_NOOP("ConfigureDeviceNetworkPage", "The IP address is invalid."),
     IpConfigurationWidget::IpAddress},
    {Tarnix::IPV4_ADDRESS_LOOPBACK, QT_TRANSLATE_NOOP("ConfigureDeviceNetworkPage", "The IP address is a loopback address."),
     IpConfigurationWidget::IpAddress},
    {Tarnix::IPV4_NETMASK_INVALID, QT_TRANSLATE_NOOP("ConfigureDeviceNetworkPage", "The subnet mask is invalid."),
     IpConfigurationWidget::SubnetMask},
    {Tarnix::IPV4_ADDRESS_IS_NETWORK, QT_TRANSLATE_NOOP("ConfigureDeviceNetworkPage", "The IP address is a local address."),
     IpConfigurationWidget::IpAddress},
    {Tarnix::IPV4_ADDRESS_IS_BROADCAST, QT_TRANSLATE_NOOP("ConfigureDeviceNetworkPage", "The IP address is a broadcast address."),
     IpConfigurationWidget::IpAddress},
    {Tarnix::IPV4_GATEWAY_INVALID, QT_TRANSLATE_NOOP("ConfigureDeviceNetworkPage", "The default gateway address is invalid."),
     IpConfigurationWidget::DefaultGateway},
};

} // namespace

ConfigureDeviceNetworkPage::ConfigureDeviceNetworkPage(HelperWidget *wizard, NodeEditor *editor)
    : HelperPage(wizard), m_editor(editor), m_title(new LumekTitleLabel(this)),
      m_address(new IpConfigurationWidget(this)), m_dnsContainer(new QWidget(this)),
      m_dns1Label(new QLabel(m_dnsContainer)), m_dns2Label(new QLabel(m_dnsContainer)),
      m_dns1(new Tarnix::IPAddressEdit(m_dnsContainer)), m_dns2(new Tarnix::IPAddressEdit(m_dnsContainer)),
      m_warning(new QLabel(this))
{
    auto *grid = new QGridLayout(m_dnsContainer);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_dns1Label, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_dns1, 0, 1);
    grid->addWidget(m_dns2Label, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_dns2, 1, 1);
    // Column 2 is empty and takes up the spare width, which keeps the labels and edits together on
    // the left.
    grid->setColumnStretch(2, 1);

    m_warning->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_address);
    layout->addWidget(m_dnsContainer);
    layout->addWidget(m_warning);
    layout->addStretch(1);
    setFocusProxy(m_address);
    setTabOrder(m_address, m_dns1);
    setTabOrder(m_dns1, m_dns2);

    connect(m_address, &IpConfigurationWidget::dhcpToggled, this, [this](bool on) {
        uint32_t &flags = m_editor->editedConfig().flags;
        // Changes this one bit and leaves the others alone: flags of 5 become 4 when DHCP is
        // switched off, and 5 again when it is switched on.
        flags = on ? flags | DhcpFlag : flags & ~DhcpFlag;
        setDnsEnabled(!on);
        edited();
    });
    connect(m_address, &IpConfigurationWidget::ipAddressChanged, this, [this](const QHostAddress &a) {
        m_editor->editedConfig().address = a.toIPv4Address();
        edited();
    });
    connect(m_address, &IpConfigurationWidget::subnetChanged, this, [this](const QHostAddress &a) {
        m_editor->editedConfig().netmask = a.toIPv4Address();
        edited();
    });
    connect(m_address, &IpConfigurationWidget::defaultGatewayChanged, this, [this](const QHostAddress &a) {
        m_editor->editedConfig().gateway = a.toIPv4Address();
        edited();
    });
    connect(m_dns1, &Tarnix::IPAddressEdit::addressEdited, this, [this] {
        m_editor->editedConfig().dnsServer1 = m_dns1->address();
        edited();
    });
    connect(m_dns2, &Tarnix::IPAddressEdit::addressEdited, this, [this] {
        m_editor->editedConfig().dnsServer2 = m_dns2->address();
        edited();
    });
    // Refreshes the warning's text when the node's key changes. Whether the warning is visible is
    // decided in entered().
    connect(m_editor, &NodeWatcher::nodeKeyChanged, this, &ConfigureDeviceNetworkPage::updateNetworkWarning);
}

void ConfigureDeviceNetworkPage::edited()
{
    // Edits before the page was entered have no copy to go into.
    if (!m_editor->hasEdit())
        return;
    // Drops the untouched mark, so the copy counts as edited by the user from the first change on.
    m_editor->editedConfig().flags &= ~NodeNetworkConfig::FLAG_UNTOUCHED;
    emit validityChanged();
}

void ConfigureDeviceNetworkPage::setDnsEnabled(bool enabled)
{
    m_dns1->setEnabled(enabled);
    m_dns2->setEnabled(enabled);
}

void ConfigureDeviceNetworkPage::entered()
{
    // Must come first, since the values read below come from the copy that this call starts.
    m_editor->beginEdit();
    // A copy by value, not a reference, so that it keeps the loaded settings while the fields are
    // being filled.
    const NodeNetworkConfig copy = m_editor->editedConfig();
    const bool dhcp = copy.flags & DhcpFlag;
    {
        // Loading the fields is no edit of the copy.
        const QSignalBlocker blockAddress(m_address);
        const QSignalBlocker blockDns1(m_dns1);
        const QSignalBlocker blockDns2(m_dns2);
        m_address->setDhcpEnabled(dhcp);
        m_address->setIpAddress(QHostAddress(copy.address));
        m_address->setSubnet(QHostAddress(copy.netmask));
        m_address->setDefaultGateway(QHostAddress(copy.gateway));
        m_dns1->setAddress(copy.dnsServer1);
        m_dns2->setAddress(copy.dnsServer2);
    }
    // Writes the saved values back, so the edit copy leaves the loading step exactly as it entered
    // it.
    m_editor->editedConfig() = copy;
    setDnsEnabled(!dhcp);
    const uint8_t type = m_editor->key().deviceType;
    // DNS fields need a node on the same network, with the same firmware and a device type from 1
    // to 9. Type 0 or 10 hides them even if the other two conditions hold.
    m_dnsContainer->setVisible(m_editor->sameNetwork() && m_editor->sameFirmware() && type >= 1 && type <= 9);
    m_warning->setVisible(!m_editor->sameNetwork());
    alignLabelColumns();
    emit validityChanged();
}

// Gives the address labels and the DNS labels one common width, as they sit in separate layouts
// that cannot align themselves. With widths of 80, 95 and 70 all of them get 95.
void ConfigureDeviceNetworkPage::alignLabelColumns()
{
    // Pending layout changes are carried out first, so that the widths measured below are up to
    // date.
    if (layout())
        layout()->activate();
    if (m_dnsContainer->layout())
        m_dnsContainer->layout()->activate();
    const int width = std::max({m_address->labelColumnWidth(), m_dns1Label->sizeHint().width(),
                                m_dns2Label->sizeHint().width()});
    m_address->setLabelColumnMinimumWidth(width);
    m_dns1Label->setFixedWidth(width);
}

void ConfigureDeviceNetworkPage::updateNetworkWarning()
{
    m_warning->setText(tr("%1 is on a different network.").arg(m_editor->displayName()));
}

void ConfigureDeviceNetworkPage::retranslateUi()
{
    m_title->setText(tr("Network settings"));
    m_dns1Label->setText(tr("DNS server 1"));
    m_dns2Label->setText(tr("DNS server 2"));
    updateNetworkWarning();
    setFinishButtonText(tr("Commit"));
    // Comes after the new texts are set, because the label widths depend on the language.
    alignLabelColumns();
}

bool ConfigureDeviceNetworkPage::isComplete() const
{
    return m_editor->hasChanges();
}

// Back and Cancel always succeed and drop the edit. Any other reason needs changes to send, valid
// settings unless DHCP is on, and a successful apply().
bool ConfigureDeviceNetworkPage::canLeave(HelperLeaveReason reason)
{
    if (reason == HelperLeave::Back || reason == HelperLeave::Cancel) {
        m_editor->discard();
        return true;
    }
    if (!m_editor->hasChanges())
        return false;
    // With DHCP on, the typed addresses are not checked, so leftovers in those fields cannot block
    // the page.
    const bool dhcp = m_editor->editedConfig().flags & DhcpFlag;
    if (!dhcp && !validateSettings())
        return false;
    return m_editor->apply();
}

bool ConfigureDeviceNetworkPage::validateSettings()
{
    NodeNetworkConfig &copy = m_editor->editedConfig();
    uint32_t problems = 0;
    if (Tarnix::checkIpv4Settings(copy.address, copy.netmask, copy.gateway, &problems))
        return true;
    // Several bits may be set at once, but one message is shown. If both the subnet mask and the
    // gateway are invalid, the mask's row comes first, so its text appears and its field gets the
    // focus.
    for (const ValidationRow &row : ValidationRows) {
        if (problems & row.bit) {
            showMessage(tr("The settings are not valid."), tr(row.text), tr("Ok"));
            m_address->focusField(row.field);
            return false;
        }
    }
    // Reached when the check fails with no bit known to the table. The settings are still refused,
    // with a general message and no field focused.
    showMessage(tr("The settings are not valid."), QString(), tr("Ok"));
    return false;
}
