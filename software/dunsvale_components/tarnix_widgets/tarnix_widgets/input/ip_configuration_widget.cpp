#include "tarnix_widgets/input/ip_configuration_widget.h"

#include "os/socket_address.h"
#include "tarnix_widgets/input/ip_address_edit.h"
#include "tarnix_widgets/show_more_combo_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStandardItemModel>

namespace Tarnix {

namespace {

bool ipConfigShortList(const QModelIndex &sourceIndex)
{
    const int prefix = sourceIndex.data(Qt::UserRole).toInt();
    return prefix == 8 || prefix == 16 || prefix == 24;
}

QLabel *ipConfigFormLabel(const char *name, QWidget *form)
{
    auto *label = new QLabel(form);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

void IpConfigurationForm::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("IpConfigurationWidget"));
    form->resize(331, 140);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);

    dhcpEdit = new QRadioButton(form);
    dhcpEdit->setObjectName(QStringLiteral("dhcpEdit"));
    dhcpEdit->setChecked(true);
    gridLayout->addWidget(dhcpEdit, 0, 0, 1, 4);
    staticEdit = new QRadioButton(form);
    staticEdit->setObjectName(QStringLiteral("staticEdit"));
    gridLayout->addWidget(staticEdit, 1, 0, 1, 4);

    ipAddressLabel = ipConfigFormLabel("ipAddressLabel", form);
    gridLayout->addWidget(ipAddressLabel, 2, 0);
    ipAddressEdit = new IPAddressEdit(form);
    ipAddressEdit->setObjectName(QStringLiteral("ipAddressEdit"));
    ipAddressEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout->addWidget(ipAddressEdit, 2, 1);

    horizontalLayout_13 = new QHBoxLayout;
    horizontalLayout_13->setObjectName(QStringLiteral("horizontalLayout_13"));
    slashLabel = new QLabel(form);
    slashLabel->setObjectName(QStringLiteral("slashLabel"));
    slashLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    horizontalLayout_13->addWidget(slashLabel);
    cidrPrefixEdit = new ShowMoreComboBox(form);
    cidrPrefixEdit->setObjectName(QStringLiteral("cidrPrefixEdit"));
    cidrPrefixEdit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    cidrPrefixEdit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    horizontalLayout_13->addWidget(cidrPrefixEdit);
    gridLayout->addLayout(horizontalLayout_13, 2, 2);
    gridLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 3);

    subnetMaskLabel = ipConfigFormLabel("subnetMaskLabel", form);
    gridLayout->addWidget(subnetMaskLabel, 3, 0);
    subnetStackedWidget = new QStackedWidget(form);
    subnetStackedWidget->setObjectName(QStringLiteral("subnetStackedWidget"));
    subnetStackedWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    subnetMaskEdit = new ShowMoreComboBox;
    subnetMaskEdit->setObjectName(QStringLiteral("subnetMaskEdit"));
    subnetStackedWidget->addWidget(subnetMaskEdit);
    subnetMaskDisplay = new QLabel;
    subnetMaskDisplay->setObjectName(QStringLiteral("subnetMaskDisplay"));
    subnetMaskDisplay->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    subnetStackedWidget->addWidget(subnetMaskDisplay);
    subnetStackedWidget->setCurrentIndex(1);
    gridLayout->addWidget(subnetStackedWidget, 3, 1);

    defaultGatewayLabel = ipConfigFormLabel("defaultGatewayLabel", form);
    gridLayout->addWidget(defaultGatewayLabel, 4, 0);
    defaultGatewayEdit = new IPAddressEdit(form);
    defaultGatewayEdit->setObjectName(QStringLiteral("defaultGatewayEdit"));
    gridLayout->addWidget(defaultGatewayEdit, 4, 1);
}

IpConfigurationWidget::IpConfigurationWidget(QWidget *parent)
    : TranslatableWidget(parent), m_form(std::make_unique<IpConfigurationForm>())
{
    qRegisterMetaType<QHostAddress>("QHostAddress");
    IpConfigurationForm &ui = *m_form;
    ui.setupUi(this);
    retranslateUi();

    m_prefixModel = new QStandardItemModel(this);
    m_maskModel = new QStandardItemModel(this);
    for (int prefix = 1; prefix <= 31; ++prefix) {
        auto *prefixItem = new QStandardItem(QString::number(prefix));
        prefixItem->setData(prefix, Qt::UserRole);
        m_prefixModel->appendRow(prefixItem);
        auto *maskItem = new QStandardItem(QHostAddress(prefixLengthToNetmask(uint8_t(prefix))).toString());
        maskItem->setData(prefix, Qt::UserRole);
        m_maskModel->appendRow(maskItem);
    }
    for (auto [selector, model] : {std::pair{ui.cidrPrefixEdit, m_prefixModel}, std::pair{ui.subnetMaskEdit, m_maskModel}}) {
        const bool blocked = selector->blockSignals(true);
        selector->setModel(model);
        selector->setCurrentIndex(-1);
        selector->blockSignals(blocked);
        selector->setShortListFilter(&ipConfigShortList);
    }

    setOptions(ShowDhcpChoice | ShowRoutingPrefix | EditableSubnetMask | ShowDefaultGateway, true);
    updateDhcpState();

    connect(ui.dhcpEdit, &QRadioButton::toggled, this, &IpConfigurationWidget::onRadioToggled);
    connect(ui.staticEdit, &QRadioButton::toggled, this, &IpConfigurationWidget::onRadioToggled);
    connect(ui.ipAddressEdit, &IPAddressEdit::addressEdited, this, [this] {
        m_ipAddress = QHostAddress(m_form->ipAddressEdit->address());
        emit ipAddressChanged(m_ipAddress);
    });
    connect(ui.defaultGatewayEdit, &IPAddressEdit::addressEdited, this, [this] {
        m_defaultGateway = QHostAddress(m_form->defaultGatewayEdit->address());
        emit defaultGatewayChanged(m_defaultGateway);
    });
    for (ShowMoreComboBox *selector : {ui.cidrPrefixEdit, ui.subnetMaskEdit})
        connect(selector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, selector] { onPrefixChosen(selector); });

    setFocusProxy(ui.dhcpEdit);
    setTabOrder(ui.dhcpEdit, ui.staticEdit);
    setTabOrder(ui.staticEdit, ui.ipAddressEdit);
    setTabOrder(ui.ipAddressEdit, ui.cidrPrefixEdit);
    setTabOrder(ui.cidrPrefixEdit, ui.subnetMaskEdit);
    setTabOrder(ui.subnetMaskEdit, ui.defaultGatewayEdit);
}

IpConfigurationWidget::~IpConfigurationWidget() = default;

void IpConfigurationWidget::retranslateUi()
{
    IpConfigurationForm &ui = *m_form;
    setWindowTitle(tr("Form"));
    ui.dhcpEdit->setText(tr("Use DHCP to obtain IP address"));
    ui.staticEdit->setText(tr("Use static IP address"));
    ui.ipAddressLabel->setText(tr("IP address"));
    ui.slashLabel->setText(tr("/"));
    ui.cidrPrefixEdit->setToolTip(tr("Routing prefix"));
    ui.subnetMaskLabel->setText(tr("Subnet mask"));
    if (ui.subnetMaskDisplay->text().isEmpty())
        ui.subnetMaskDisplay->setText(tr("255.255.255.255"));
    ui.defaultGatewayLabel->setText(tr("Default gateway"));
}

void IpConfigurationWidget::setOptions(quint32 options, bool on)
{
    IpConfigurationForm &ui = *m_form;
    const quint32 before = m_options;
    m_options = on ? m_options | options : m_options & ~options;
    const quint32 changed = before ^ m_options;
    if (changed & ShowDhcpChoice) {
        const bool shown = m_options & ShowDhcpChoice;
        ui.dhcpEdit->setVisible(shown);
        ui.staticEdit->setVisible(shown);
        if (shown) {
            setFocusProxy(ui.dhcpEdit);
        } else {
            setFocusProxy(ui.ipAddressEdit);
            // With the choice gone the form is static for good: its fields must be editable.
            if (m_dhcpEnabled) {
                m_dhcpEnabled = false;
                updateDhcpState();
            }
        }
    }
    if (changed & ShowRoutingPrefix) {
        ui.slashLabel->setVisible(m_options & ShowRoutingPrefix);
        ui.cidrPrefixEdit->setVisible(m_options & ShowRoutingPrefix);
    }
    if (changed & (EditableSubnetMask | ShowRoutingPrefix)) {
        const bool editable = (m_options & EditableSubnetMask) || !(m_options & ShowRoutingPrefix);
        ui.subnetStackedWidget->setCurrentWidget(editable ? static_cast<QWidget *>(ui.subnetMaskEdit)
                                                          : static_cast<QWidget *>(ui.subnetMaskDisplay));
    }
    if (changed & ShowDefaultGateway) {
        ui.defaultGatewayLabel->setVisible(m_options & ShowDefaultGateway);
        ui.defaultGatewayEdit->setVisible(m_options & ShowDefaultGateway);
    }
    if (changed & OptionalDefaultGateway)
        ui.defaultGatewayEdit->setOption(IPAddressEdit::EmptyWhenZero, m_options & OptionalDefaultGateway);
}

void IpConfigurationWidget::updateDhcpState()
{
    IpConfigurationForm &ui = *m_form;
    const bool dhcpBlocked = ui.dhcpEdit->blockSignals(true), staticBlocked = ui.staticEdit->blockSignals(true);
    if (m_dhcpEnabled)
        ui.dhcpEdit->setChecked(true);
    else
        ui.staticEdit->setChecked(true);
    ui.dhcpEdit->blockSignals(dhcpBlocked);
    ui.staticEdit->blockSignals(staticBlocked);
    const bool editable = !m_dhcpEnabled;
    for (QWidget *field : std::initializer_list<QWidget *>{ui.ipAddressEdit, ui.cidrPrefixEdit, ui.subnetMaskDisplay,
                                                           ui.subnetMaskEdit, ui.defaultGatewayEdit})
        field->setEnabled(editable);
}

void IpConfigurationWidget::setDhcpEnabled(bool enabled)
{
    if (enabled == m_dhcpEnabled)
        return;
    m_dhcpEnabled = enabled;
    updateDhcpState();
}

void IpConfigurationWidget::showAddress(IPAddressEdit *edit, const QHostAddress &address, bool dhcp)
{
    const bool blocked = edit->blockSignals(true);
    if (address.isNull()) {
        edit->setAddress(0);
        edit->setEnabled(false);
    } else {
        edit->setAddress(address.toIPv4Address());
        edit->setEnabled(!dhcp);
    }
    edit->blockSignals(blocked);
}

void IpConfigurationWidget::setIpAddress(const QHostAddress &address)
{
    if (address == m_ipAddress)
        return;
    m_ipAddress = address;
    showAddress(m_form->ipAddressEdit, address, m_dhcpEnabled);
}

void IpConfigurationWidget::setDefaultGateway(const QHostAddress &gateway)
{
    if (gateway == m_defaultGateway)
        return;
    m_defaultGateway = gateway;
    showAddress(m_form->defaultGatewayEdit, gateway, m_dhcpEnabled);
}

void IpConfigurationWidget::setSubnet(const QHostAddress &subnet)
{
    if (subnet == m_subnet)
        return;
    m_subnet = subnet;
    const int prefix = subnet.isNull() ? 255 : netmaskPrefixLength(subnet.toIPv4Address());
    showPrefixLength(prefix);
    const bool enabled = !m_dhcpEnabled && prefix != 255;
    m_form->cidrPrefixEdit->setEnabled(enabled);
    m_form->subnetMaskEdit->setEnabled(enabled);
}

void IpConfigurationWidget::showPrefixLength(int prefix)
{
    IpConfigurationForm &ui = *m_form;
    for (ShowMoreComboBox *selector : {ui.cidrPrefixEdit, ui.subnetMaskEdit}) {
        const bool blocked = selector->blockSignals(true);
        selector->setCurrentIndex(prefix == 255 ? -1 : selector->findData(prefix, Qt::UserRole, Qt::MatchExactly));
        selector->blockSignals(blocked);
    }
    ui.subnetMaskDisplay->setText(prefix == 255 ? QStringLiteral("-") : m_subnet.toString());
}

void IpConfigurationWidget::onRadioToggled()
{
    const bool dhcp = m_form->dhcpEdit->isChecked();
    if (dhcp == m_dhcpEnabled)
        return;
    m_dhcpEnabled = dhcp;
    updateDhcpState();
    emit dhcpToggled(dhcp);
    if (!dhcp)
        m_form->ipAddressEdit->setFocus(Qt::OtherFocusReason);
}

void IpConfigurationWidget::onPrefixChosen(ShowMoreComboBox *selector)
{
    const QVariant data = selector->currentData(Qt::UserRole);
    const int prefix = data.isValid() ? data.toInt() : 31;
    m_subnet = QHostAddress(prefixLengthToNetmask(uint8_t(prefix)));
    showPrefixLength(prefix);
    emit subnetChanged(m_subnet);
}

void IpConfigurationWidget::focusField(int field)
{
    IpConfigurationForm &ui = *m_form;
    QWidget *target = nullptr;
    switch (field) {
    case DhcpChoice: target = ui.dhcpEdit; break;
    case StaticChoice: target = ui.staticEdit; break;
    case IpAddress: target = ui.ipAddressEdit; break;
    case RoutingPrefix: target = ui.cidrPrefixEdit; break;
    case SubnetMask: target = ui.subnetMaskEdit; break;
    case DefaultGateway: target = ui.defaultGatewayEdit; break;
    default: return;
    }
    target->setFocus(Qt::OtherFocusReason);
}

int IpConfigurationWidget::labelColumnWidth() const { return m_form->gridLayout->cellRect(2, 0).width(); }

void IpConfigurationWidget::setLabelColumnMinimumWidth(int width) { m_form->gridLayout->setColumnMinimumWidth(0, width); }

} // namespace Tarnix
