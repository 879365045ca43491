#pragma once

// A controller's network settings, edited in the editor's copy of its
// network block and sent when the page is left forward.

#include "orbisk/widgets/util/helper/helper_page.h"

class HelperWidget;
class LumekTitleLabel;
class NodeEditor;
class QGridLayout;
class QLabel;
namespace Tarnix {
class IPAddressEdit;
class IpConfigurationWidget;
} // namespace Tarnix

class ConfigureDeviceNetworkPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureDeviceNetworkPage(HelperWidget *wizard, NodeEditor *editor);

    void retranslateUi() override;
    bool isComplete() const override;
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;

    // Shows the first failed check's text and focuses its field. A gateway
    // outside the subnet becomes the address in the edit copy.
    bool validateSettings();

    Tarnix::IpConfigurationWidget *addressFields() const { return m_address; }
    Tarnix::IPAddressEdit *dnsEdit(int index) const { return index == 0 ? m_dns1 : m_dns2; }
    QWidget *dnsContainer() const { return m_dnsContainer; }
    QLabel *warningLabel() const { return m_warning; }

private:
    void edited();
    void setDnsEnabled(bool enabled);
    void updateNetworkWarning();
    void alignLabelColumns();

    NodeEditor *m_editor;
    LumekTitleLabel *m_title;
    Tarnix::IpConfigurationWidget *m_address;
    QWidget *m_dnsContainer;
    QLabel *m_dns1Label;
    QLabel *m_dns2Label;
    Tarnix::IPAddressEdit *m_dns1;
    Tarnix::IPAddressEdit *m_dns2;
    QLabel *m_warning;
};
