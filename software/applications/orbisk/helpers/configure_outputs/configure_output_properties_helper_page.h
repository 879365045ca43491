/*
 * The widget binds each control to a property of the model, and the page owns the surrounding
 * scroll area and decides when the user may leave. They refer to each other: the page creates the
 * widget and passes itself in, and the widget uses the page to ask questions. Choose the protocol
 * with setProtocol() before showing the page, since the title depends on it.
 */
#pragma once

// The advanced output settings of the project's controller for one
// protocol: refresh rate, an alternate address for eDMX output, DMX
// mirroring and the Art-Net and KiNET options. The page keeps its own undo
// scope, so Cancel takes back just what was changed here.

#include "orbisk/widgets/util/helper/helper_page.h"

#include "lx_gui/models/universe_model.h"

#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

class ConfigureOutputPropertiesHelperPage;
class ConfigureOutputsPropertyModel;
class InformationPopupButton;
class LumekAppEngine;
class LumekSegmentedControl;
class LumekTitleLabel;
class QLabel;
class QSpinBox;
class SwitchControl;

namespace Tarnix {
class IpConfigurationWidget;
class SemiScrollArea;
} // namespace Tarnix

// Built entirely in code, which is why the form parameter is NoForm. Texts are set in
// retranslateUi(), not in the constructor.
class ConfigureOutputsPropertyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
public:
    ConfigureOutputsPropertyWidget(LumekAppEngine *engine, ConfigureOutputPropertiesHelperPage *page,
                                   QWidget *parent = nullptr);

    void retranslateUi() override;
    void updateTitle();
    // Expects the model's AlternateIpProblems code; 0 or an unknown code changes nothing.
    void focusInvalidField(quint32 code);
    void onMirrorToggled(bool checked);

    // These accessors hand out child widgets that stay owned by this widget through Qt's parent
    // relation, so callers must not delete them.
    LumekTitleLabel *titleLabel() const { return m_title; }
    LumekSegmentedControl *refreshRateControl() const { return m_refreshRate; }
    QWidget *alternateIpGroup() const { return m_alternateIpGroup; }
    SwitchControl *alternateIpSwitch() const { return m_alternateIp; }
    QWidget *addressGroup() const { return m_addressGroup; }
    Tarnix::IpConfigurationWidget *ipConfiguration() const { return m_ipConfiguration; }
    QSpinBox *vlanBox() const { return m_vlan; }
    SwitchControl *mirrorSwitch() const { return m_mirror; }
    SwitchControl *broadcastSwitch() const { return m_broadcast; }
    SwitchControl *artSyncSwitch() const { return m_artSync; }
    SwitchControl *kinetSyncSwitch() const { return m_kinetSync; }
    QLabel *refreshRateLabel() const { return m_refreshRateLabel; }

protected:
    void onValueChanged(int32_t id, const QVariant &value) override;
    void onFlagsChanged(int32_t id, AbstractPropertyModel::Flags flags) override;

private:
    LumekAppEngine *m_engine;
    // Used to ask before a DMX 2 patch is given up.
    ConfigureOutputPropertiesHelperPage *m_page;
    LumekTitleLabel *m_title;
    QLabel *m_refreshRateLabel;
    QLabel *m_alternateIpLabel;
    QLabel *m_vlanLabel;
    QLabel *m_mirrorLabel;
    QLabel *m_broadcastLabel;
    QLabel *m_artSyncLabel;
    QLabel *m_kinetSyncLabel;
    LumekSegmentedControl *m_refreshRate;
    // The order of declaration matters from here: members are initialised in this order, and the
    // constructor passes this group as parent to the switch and the address group, and the address
    // group as parent to the address widget and the VLAN box. Moving a group below its children
    // would hand them an uninitialised pointer.
    QWidget *m_alternateIpGroup;
    SwitchControl *m_alternateIp;
    QWidget *m_addressGroup;
    Tarnix::IpConfigurationWidget *m_ipConfiguration;
    QSpinBox *m_vlan;
    SwitchControl *m_mirror;
    SwitchControl *m_broadcast;
    SwitchControl *m_artSync;
    SwitchControl *m_kinetSync;
    InformationPopupButton *m_mirrorInfo;
    InformationPopupButton *m_broadcastInfo;
    InformationPopupButton *m_artSyncInfo;
    InformationPopupButton *m_kinetSyncInfo;
};

class ConfigureOutputPropertiesHelperPage : public HelperPage
{
public:
    ConfigureOutputPropertiesHelperPage(QWidget *wizard, LumekAppEngine *engine,
                                        ConfigureOutputsPropertyModel *model);

    // Can be called again for another protocol, as the page is reused.
    void setProtocol(OutputDriverType protocol);
    void retranslateUi() override;
    bool canLeave(HelperLeaveReason reason) override;

    ConfigureOutputsPropertyWidget *propertyWidget() const { return m_widget; }
    Tarnix::SemiScrollArea *scrollArea() const { return m_scroll; }

private:
    // Passed in from outside and shared with m_widget; the page does not delete it.
    ConfigureOutputsPropertyModel *m_model;
    ConfigureOutputsPropertyWidget *m_widget;
    Tarnix::SemiScrollArea *m_scroll;
};
