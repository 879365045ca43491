/*
 * A property widget edits the output settings held in a model, and a helper page hosts it in a
 * scroll area. User input travels from a control's signal through setModelValue() to the model,
 * and model changes come back through onValueChanged() and onFlagsChanged(), which update the
 * controls. Turning mirroring on is the exception: it may first ask a question through the page.
 * The page picks the protocol with setProtocol() and, on Finish, reads the model's problem code
 * before it lets the user leave.
 */
#include "orbisk/helpers/configure_outputs/configure_output_properties_helper_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/property_models/configure_outputs_property_model.h"
#include "orbisk/widgets/information_popup_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/switch_control.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/device_model_tables.h"
#include "lx_objects/display_names.h"
#include "lx_objects/universe.h"

#include "tarnix_widgets/input/ip_configuration_widget.h"
#include "tarnix_widgets/semi_scroll_area.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The context string is part of the lookup key. The widget's texts are filed under "QWidget" and
// the page's under "HelperPage", so moving a text from one helper to the other loses its
// translation.
QString propertyWidgetText(const char *source)
{
    return QCoreApplication::translate("QWidget", source);
}

QString propertiesPageText(const char *source)
{
    return QCoreApplication::translate("HelperPage", source);
}

// Returns a layout without a parent, and the caller's addLayout() takes ownership. The trailing
// stretch keeps the info button right beside its label instead of at the far edge.
QHBoxLayout *settingRow(QLabel *label, InformationPopupButton *info)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(info);
    row->addStretch(1);
    return row;
}

} // namespace

ConfigureOutputsPropertyWidget::ConfigureOutputsPropertyWidget(LumekAppEngine *engine,
                                                               ConfigureOutputPropertiesHelperPage *page,
                                                               QWidget *parent)
    : TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>(parent), m_engine(engine), m_page(page),
      m_title(new LumekTitleLabel(this)), m_refreshRateLabel(new QLabel(this)),
      m_alternateIpLabel(new QLabel(this)), m_vlanLabel(new QLabel(this)), m_mirrorLabel(new QLabel(this)),
      m_broadcastLabel(new QLabel(this)), m_artSyncLabel(new QLabel(this)),
      m_kinetSyncLabel(new QLabel(this)), m_refreshRate(new LumekSegmentedControl(this)),
      m_alternateIpGroup(new QWidget(this)), m_alternateIp(new SwitchControl(m_alternateIpGroup)),
      m_addressGroup(new QWidget(m_alternateIpGroup)),
      m_ipConfiguration(new Tarnix::IpConfigurationWidget(m_addressGroup)),
      m_vlan(new QSpinBox(m_addressGroup)), m_mirror(new SwitchControl(this)),
      m_broadcast(new SwitchControl(this)), m_artSync(new SwitchControl(this)),
      m_kinetSync(new SwitchControl(this)), m_mirrorInfo(new InformationPopupButton(this)),
      m_broadcastInfo(new InformationPopupButton(this)), m_artSyncInfo(new InformationPopupButton(this)),
      m_kinetSyncInfo(new InformationPopupButton(this))
{
    // Segments start without text, and retranslateUi() fills it in. The rate stored as segment
    // data, not the segment's position, identifies it everywhere else.
    for (const DmxRefreshRate rate : {RefreshSlow, RefreshNormal, RefreshFast})
        m_refreshRate->addSegment(QString(), QVariant::fromValue(rate));
    // These two labels are initialised before the groups they belong to exist, so they start as
    // children of this widget and move to their groups here.
    m_alternateIpLabel->setParent(m_alternateIpGroup);
    m_vlanLabel->setParent(m_addressGroup);
    // Both options are passed with false. The address and the subnet mask are the fields connected
    // to the model below.
    m_ipConfiguration->setOptions(Tarnix::IpConfigurationWidget::ShowDhcpChoice |
                                      Tarnix::IpConfigurationWidget::ShowDefaultGateway,
                                  false);
    // A VLAN id has 12 bits and 4095 is reserved, which leaves 4094 as the highest usable value.
    m_vlan->setRange(0, 4094);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_refreshRateLabel);
    layout->addWidget(m_refreshRate, 0, Qt::AlignLeft);
    layout->addItem(createScaledSpacer());

    // The outer group holds the label, the switch, the address group and its own spacer, so hiding
    // it also removes the gap it would otherwise leave.
    auto *alternate = new QVBoxLayout(m_alternateIpGroup);
    alternate->setContentsMargins(0, 0, 0, 0);
    alternate->addWidget(m_alternateIpLabel);
    alternate->addWidget(m_alternateIp, 0, Qt::AlignLeft);
    alternate->addWidget(m_addressGroup);
    alternate->addItem(createScaledSpacer());
    // The address, mask and VLAN tag share this inner group, so they can disappear while the
    // switch above them stays visible.
    auto *address = new QVBoxLayout(m_addressGroup);
    address->setContentsMargins(0, 0, 0, 0);
    address->addWidget(m_ipConfiguration);
    auto *vlanRow = new QHBoxLayout;
    vlanRow->setContentsMargins(0, 0, 0, 0);
    vlanRow->addWidget(m_vlanLabel);
    vlanRow->addWidget(m_vlan);
    vlanRow->addStretch(1);
    address->addLayout(vlanRow);
    layout->addWidget(m_alternateIpGroup);

    layout->addLayout(settingRow(m_mirrorLabel, m_mirrorInfo));
    layout->addWidget(m_mirror, 0, Qt::AlignLeft);
    layout->addLayout(settingRow(m_broadcastLabel, m_broadcastInfo));
    layout->addWidget(m_broadcast, 0, Qt::AlignLeft);
    layout->addItem(createScaledSpacer());
    layout->addLayout(settingRow(m_artSyncLabel, m_artSyncInfo));
    layout->addWidget(m_artSync, 0, Qt::AlignLeft);
    layout->addItem(createScaledSpacer());
    layout->addLayout(settingRow(m_kinetSyncLabel, m_kinetSyncInfo));
    layout->addWidget(m_kinetSync, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // Each call places its second widget directly after its first, so the calls must form a chain
    // from top to bottom.
    setTabOrder(m_refreshRate, m_alternateIp);
    setTabOrder(m_alternateIp, m_ipConfiguration);
    setTabOrder(m_ipConfiguration, m_vlan);
    QWidget *previous = m_vlan;
    // The list type is spelled out because the elements are different pointer classes, from which
    // no common type could be deduced. Each info button comes just before its switch, matching the
    // rows on screen.
    for (QWidget *next :
         std::initializer_list<QWidget *>{m_mirrorInfo, m_mirror, m_broadcastInfo, m_broadcast, m_artSyncInfo,
                                          m_artSync, m_kinetSyncInfo, m_kinetSync}) {
        setTabOrder(previous, next);
        previous = next;
    }

    using Model = ConfigureOutputsPropertyModel;
    connect(m_refreshRate, &SegmentedControl::clicked, this,
            [this](int index) { setModelValue(Model::RefreshRate, m_refreshRate->segmentData(index)); });
    // The model is written before the focus moves, because onValueChanged() for this property is
    // what shows the group containing the address fields.
    connect(m_alternateIp, &QAbstractButton::toggled, this, [this](bool on) {
        setModelValue(Model::UseAlternateIp, on);
        if (on)
            m_ipConfiguration->setFocus(Qt::OtherFocusReason);
    });
    // The address and the mask are written as separate properties while the user edits. Nothing is
    // checked here; canLeave() looks at the combined result on Finish.
    connect(m_ipConfiguration, &Tarnix::IpConfigurationWidget::ipAddressChanged, this,
            [this](const QHostAddress &value) {
                setModelValue(Model::AlternateIpAddress, QVariant::fromValue(value));
            });
    connect(m_ipConfiguration, &Tarnix::IpConfigurationWidget::subnetChanged, this,
            [this](const QHostAddress &value) {
                setModelValue(Model::AlternateSubnetMask, QVariant::fromValue(value));
            });
    // The spin box cannot go below 0, so the cast to uint loses nothing. QOverload picks the
    // signal that carries the number.
    connect(m_vlan, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { setModelValue(Model::VlanTag, uint(value)); });
    // Mirroring does not write straight to the model like the other switches, since turning it on
    // can cost the user a patch and may need an answer first.
    connect(m_mirror, &QAbstractButton::toggled, this, [this](bool on) { onMirrorToggled(on); });
    connect(m_broadcast, &QAbstractButton::toggled, this,
            [this](bool on) { setModelValue(Model::ArtNetBroadcastDisabled, on); });
    connect(m_artSync, &QAbstractButton::toggled, this,
            [this](bool on) { setModelValue(Model::ArtSyncEnabled, on); });
    connect(m_kinetSync, &QAbstractButton::toggled, this,
            [this](bool on) { setModelValue(Model::KinetSyncEnabled, on); });
}

// Sets every text of the widget, including the segments that the constructor left blank, so it
// must run before the widget is shown.
void ConfigureOutputsPropertyWidget::retranslateUi()
{
    updateTitle();
    // QT_TRANSLATE_NOOP marks the words for extraction, and translation happens later in the loop.
    // The array is indexed by the numeric value of the rate: a segment whose data is 1 gets
    // "Normal", whatever its position.
    const char *segments[] = {QT_TRANSLATE_NOOP("QWidget", "Slow"), QT_TRANSLATE_NOOP("QWidget", "Normal"),
                              QT_TRANSLATE_NOOP("QWidget", "Fast")};
    for (int i = 0; i < m_refreshRate->count(); ++i) {
        const int rate = int(m_refreshRate->segmentData(i).value<DmxRefreshRate>());
        // Guards the three-element array. A segment with a rate outside 0 to 2 keeps its present
        // text.
        if (rate >= 0 && rate < 3)
            m_refreshRate->setSegmentText(i, propertyWidgetText(segments[rate]));
    }
    m_refreshRateLabel->setText(propertyWidgetText("What refresh rate do you want to run at?"));
    m_alternateIpLabel->setText(propertyWidgetText("Use alternate IP address for all eDMX output?"));
    m_vlanLabel->setText(propertyWidgetText("VLAN Tag"));
    m_mirrorLabel->setText(propertyWidgetText("Mirror DMX 1 on DMX 2?"));
    m_broadcastLabel->setText(propertyWidgetText("Disable Art-Net broadcast?"));
    m_artSyncLabel->setText(propertyWidgetText("Enable ArtSync?"));
    m_kinetSyncLabel->setText(propertyWidgetText("Enable KiNET sync?"));
    m_mirrorInfo->setText(
        propertyWidgetText("When mirroring is enabled, the same patch will be used for DMX 1 and DMX 2."));
    // The argument is inserted after the translation, so a translator can place %1 anywhere in the
    // sentence.
    m_broadcastInfo->setText(
        propertyWidgetText("When Art-Net broadcast is disabled, %1 must discover an Art-Net "
                           "receiver before sending DMX data.")
            .arg(deviceModelName(7, 0, false)));
    m_artSyncInfo->setText(
        propertyWidgetText("Art-Net fixtures and DMX converters with support for ArtSync will refresh their "
                           "output at the same time, "
                           "rather than refreshing independently as new DMX data arrives."));
    m_kinetSyncInfo->setText(propertyWidgetText("KiNET power/data supplies with support for KiNET sync will "
                                                "refresh their output at the same time, rather "
                                                "than refreshing independently as new KiNET data arrives."));
}

// Works without a model too: the variant is then invalid and converts to a default
// OutputDriverType. Called both when the language changes and when the model's protocol does.
void ConfigureOutputsPropertyWidget::updateTitle()
{
    const QVariant protocol =
        model() ? model()->value(ConfigureOutputsPropertyModel::OutputType) : QVariant();
    m_title->setText(propertyWidgetText("%1 Settings")
                         .arg(DisplayNames::protocolName(quint16(protocol.value<OutputDriverType>()))));
}

// Takes the code that canLeave() read from AlternateIpProblems and compares it as a whole value.
// 1, 2, 8 and 16 concern the address and 4 the subnet mask; any other code leaves the focus where
// it is.
void ConfigureOutputsPropertyWidget::focusInvalidField(quint32 code)
{
    switch (code) {
    case 1:
    case 2:
    case 8:
    case 16:
        m_ipConfiguration->focusField(Tarnix::IpConfigurationWidget::IpAddress);
        break;
    case 4:
        m_ipConfiguration->focusField(Tarnix::IpConfigurationWidget::SubnetMask);
        break;
    default:
        break;
    }
}

// Turning mirroring off is written at once. Turning it on asks first if DMX 2 has patches, and the
// model is not touched until the user has agreed.
void ConfigureOutputsPropertyWidget::onMirrorToggled(bool checked)
{
    using Model = ConfigureOutputsPropertyModel;
    if (!checked) {
        setModelValue(Model::DmxMirrored, false);
        return;
    }
    // Universe numbers in the key count from zero, so 1 stands for DMX 2.
    UniverseKey dmx2;
    dmx2.kind = UniverseKey::Dmx;
    dmx2.number = 1;
    const Archive::ObjectId second = UsageTracker::universeForKey(0, dmx2);
    const PatchCache *cache = LumekAppEngine::patchCache();
    // An id of -1 means that no universe has this key. It is tested before the id is narrowed to
    // quint32, where it would look like a large ordinary id. Without a universe, a cache or a
    // patch there is nothing to lose and the question is skipped.
    if (second != Archive::ObjectId(-1) && cache && cache->records().hasPatchesOnUniverse(quint32(second))) {
        const QVariant answer = m_page->askQuestion(
            propertyWidgetText("Mirroring DMX 1 on DMX 2 will remove the patch from DMX 2"),
            propertyWidgetText("Are you sure?"),
            {OverlayButton{propertyWidgetText("Cancel"), 3, false},
             OverlayButton{propertyWidgetText("Unpatch DMX 2"), 4, true}});
        // An invalid answer converts to false as well, so it counts as a refusal.
        if (!answer.toBool()) {
            // The switch already shows on, while the model still holds its old value. Refreshing
            // the property makes the control follow the model again.
            refreshValue(Model::DmxMirrored);
            return;
        }
    }
    // Just the flag is written here; this method removes no patches itself.
    setModelValue(Model::DmxMirrored, true);
}

// Carries one model property into its control. The id decides which control is touched, and
// unknown ids are ignored.
void ConfigureOutputsPropertyWidget::onValueChanged(int32_t id, const QVariant &value)
{
    using Model = ConfigureOutputsPropertyModel;
    switch (id) {
    case Model::OutputType:
        updateTitle();
        break;
    case Model::RefreshRate: {
        // Keeps the control from reporting this update as if the user had made it, which would
        // write the value back to the model.
        const QSignalBlocker blocker(m_refreshRate);
        // Stays -1 if the value is invalid or matches no segment, so that no rate is shown as
        // chosen. The validity test matters because an invalid variant would otherwise convert to
        // the default rate and could select its segment.
        int found = -1;
        for (int i = 0; i < m_refreshRate->count(); ++i) {
            if (value.isValid() &&
                m_refreshRate->segmentData(i).value<DmxRefreshRate>() == value.value<DmxRefreshRate>())
                found = i;
        }
        m_refreshRate->setCurrentIndex(found);
        break;
    }
    case Model::UseAlternateIp:
        updateButton(m_alternateIp, value);
        // Hides the inner group alone; the switch has to remain reachable so that it can be turned
        // on again.
        m_addressGroup->setVisible(value.toBool());
        break;
    // Without the blocker, ipAddressChanged would send the address straight back to the model. The
    // subnet case below needs one for the same reason.
    case Model::AlternateIpAddress: {
        const QSignalBlocker blocker(m_ipConfiguration);
        m_ipConfiguration->setIpAddress(value.value<QHostAddress>());
        break;
    }
    case Model::AlternateSubnetMask: {
        const QSignalBlocker blocker(m_ipConfiguration);
        m_ipConfiguration->setSubnet(value.value<QHostAddress>());
        break;
    }
    case Model::VlanTag:
        updateSpinBox(m_vlan, value);
        break;
    case Model::DmxMirrored:
        updateButton(m_mirror, value);
        break;
    case Model::ArtNetBroadcastDisabled:
        updateButton(m_broadcast, value);
        break;
    case Model::ArtSyncEnabled:
        updateButton(m_artSync, value);
        break;
    case Model::KinetSyncEnabled:
        updateButton(m_kinetSync, value);
        break;
    default:
        break;
    }
}

// Applies visibility or enabled state, depending on the property. Optional rows are hidden
// altogether, whereas the address fields and the VLAN box are just disabled.
void ConfigureOutputsPropertyWidget::onFlagsChanged(int32_t id, AbstractPropertyModel::Flags flags)
{
    using Model = ConfigureOutputsPropertyModel;
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    // A setting's label, info button and switch are separate widgets, so they must be shown and
    // hidden together or parts of the row would be left behind.
    const auto showRow = [visible](QLabel *label, InformationPopupButton *info, SwitchControl *control) {
        label->setVisible(visible);
        info->setVisible(visible);
        control->setVisible(visible);
    };
    switch (id) {
    case Model::UseAlternateIp:
        // This acts on the outer group, while the property's value acts on the inner one. The two
        // states therefore never overwrite each other.
        m_alternateIpGroup->setVisible(visible);
        break;
    case Model::AlternateIpAddress:
        // One flag governs the whole address widget, so the subnet mask is enabled and disabled
        // along with the address.
        m_ipConfiguration->setEnabled(enabled);
        break;
    case Model::VlanTag:
        m_vlan->setEnabled(enabled);
        break;
    case Model::DmxMirrored:
        showRow(m_mirrorLabel, m_mirrorInfo, m_mirror);
        break;
    case Model::ArtNetBroadcastDisabled:
        showRow(m_broadcastLabel, m_broadcastInfo, m_broadcast);
        break;
    case Model::ArtSyncEnabled:
        showRow(m_artSyncLabel, m_artSyncInfo, m_artSync);
        break;
    case Model::KinetSyncEnabled:
        showRow(m_kinetSyncLabel, m_kinetSyncInfo, m_kinetSync);
        break;
    default:
        break;
    }
}

// --- The page

ConfigureOutputPropertiesHelperPage::ConfigureOutputPropertiesHelperPage(QWidget *wizard,
                                                                         LumekAppEngine *engine,
                                                                         ConfigureOutputsPropertyModel *model)
    : HelperPage(std::make_unique<HelperUndoManager>(engine), wizard), m_model(model),
      m_widget(new ConfigureOutputsPropertyWidget(engine, this, this)),
      m_scroll(new Tarnix::SemiScrollArea(Qt::Vertical, this))
{
    // The widget edits the same model that setProtocol() and canLeave() use, so what the user
    // typed is what gets checked.
    m_widget->setModel(model);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the settings stretch to the full viewport when they are smaller than it.
    m_scroll->setFillViewport(true);
    m_scroll->setWidget(m_widget);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll, 1);
    // Focus given to the page goes on to the settings widget.
    setFocusProxy(m_widget);
}

// The same page serves every protocol. Writing OutputType leads to a new title through
// onValueChanged(), and the scroll position returns to the top so that one protocol's position
// does not carry over to the next.
void ConfigureOutputPropertiesHelperPage::setProtocol(OutputDriverType protocol)
{
    m_model->setValue(ConfigureOutputsPropertyModel::OutputType, QVariant::fromValue(protocol));
    retranslateUi();
    m_scroll->verticalScrollBar()->setValue(0);
}

void ConfigureOutputPropertiesHelperPage::retranslateUi()
{
    undoManager()->undoText = propertiesPageText("Configure advanced output settings");
    setFinishButtonText(propertiesPageText("Commit"));
}

// Finish requires a problem code of 0. Otherwise a message names the problem, the focus goes to
// the field concerned and the page stays open.
bool ConfigureOutputPropertiesHelperPage::canLeave(HelperLeaveReason reason)
{
    if (reason == HelperLeave::Finish) {
        const quint32 code = m_model->value(ConfigureOutputsPropertyModel::AlternateIpProblems).toUInt();
        if (code == 0)
            return true;
        QString text;
        switch (code) {
        case 1:
            text = propertiesPageText("The eDMX IP address is invalid.");
            break;
        case 2:
            text = propertiesPageText("The eDMX IP address is a loopback address.");
            break;
        case 4:
            text = propertiesPageText("The eDMX subnet mask is invalid.");
            break;
        case 8:
            text = propertiesPageText("The eDMX IP address is a local address.");
            break;
        case 16:
            text = propertiesPageText("The eDMX IP address is a broadcast address.");
            break;
        default:
            break;
        }
        showMessage(propertiesPageText("The settings are not valid."), text, propertiesPageText("Ok"));
        m_widget->focusInvalidField(code);
        return false;
    }
    // With nothing to undo the page closes at once; the question is asked only if there are
    // changes to lose. Reasons other than Finish and Cancel are refused below.
    if (reason == HelperLeave::Cancel)
        return !undoManager()->hasUndoableChanges() || confirmDiscardChanges();
    return false;
}
