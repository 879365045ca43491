#pragma once

#include "tarnix_widgets/translatable_widget.h"

#include <QHostAddress>
#include <QMetaType>
#include <QWidget>

#include <memory>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QStandardItemModel;

namespace Tarnix {

class IPAddressEdit;
class ShowMoreComboBox;

// The child widgets of the IP configuration form.
struct IpConfigurationForm
{
    QGridLayout *gridLayout = nullptr;
    QRadioButton *dhcpEdit = nullptr;
    QRadioButton *staticEdit = nullptr;
    QLabel *ipAddressLabel = nullptr;
    IPAddressEdit *ipAddressEdit = nullptr;
    QHBoxLayout *horizontalLayout_13 = nullptr;
    QLabel *slashLabel = nullptr;
    ShowMoreComboBox *cidrPrefixEdit = nullptr;
    QLabel *subnetMaskLabel = nullptr;
    QStackedWidget *subnetStackedWidget = nullptr;
    ShowMoreComboBox *subnetMaskEdit = nullptr;
    QLabel *subnetMaskDisplay = nullptr;
    QLabel *defaultGatewayLabel = nullptr;
    IPAddressEdit *defaultGatewayEdit = nullptr;

    void setupUi(QWidget *form);
};

// DHCP or static addressing with the address, prefix and mask in step, and
// the default gateway.
class IpConfigurationWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    enum Option : quint32 {
        ShowDhcpChoice = 1,
        ShowRoutingPrefix = 2,
        EditableSubnetMask = 4,
        ShowDefaultGateway = 8,
        OptionalDefaultGateway = 16,
    };
    enum Field { DhcpChoice = 0, StaticChoice = 1, IpAddress = 2, RoutingPrefix = 3, SubnetMask = 4, DefaultGateway = 5 };

    explicit IpConfigurationWidget(QWidget *parent = nullptr);
    ~IpConfigurationWidget() override;

    quint32 options() const { return m_options; }
    void setOptions(quint32 options, bool on);
    bool dhcpEnabled() const { return m_dhcpEnabled; }
    void setDhcpEnabled(bool enabled);
    QHostAddress ipAddress() const { return m_ipAddress; }
    void setIpAddress(const QHostAddress &address);
    QHostAddress subnet() const { return m_subnet; }
    void setSubnet(const QHostAddress &subnet);
    QHostAddress defaultGateway() const { return m_defaultGateway; }
    void setDefaultGateway(const QHostAddress &gateway);
    void focusField(int field);
    int labelColumnWidth() const;
    void setLabelColumnMinimumWidth(int width);

    const IpConfigurationForm &form() const { return *m_form; }

signals:
    void dhcpToggled(bool dhcpEnabled);
    void ipAddressChanged(const QHostAddress &address);
    void subnetChanged(const QHostAddress &subnet);
    void defaultGatewayChanged(const QHostAddress &gateway);

protected:
    void retranslateUi() override;

private:
    void updateDhcpState();
    void showPrefixLength(int prefix);
    void onRadioToggled();
    void onPrefixChosen(ShowMoreComboBox *selector);
    static void showAddress(IPAddressEdit *edit, const QHostAddress &address, bool dhcp);

    quint32 m_options = 0;
    bool m_dhcpEnabled = false;
    QHostAddress m_ipAddress;
    QHostAddress m_subnet;
    QHostAddress m_defaultGateway;
    std::unique_ptr<IpConfigurationForm> m_form;
    QStandardItemModel *m_prefixModel = nullptr;
    QStandardItemModel *m_maskModel = nullptr;
};

} // namespace Tarnix

Q_DECLARE_METATYPE(QHostAddress)

using Tarnix::IpConfigurationForm;
using Tarnix::IpConfigurationWidget;
