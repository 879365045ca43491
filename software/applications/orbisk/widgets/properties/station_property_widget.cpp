/*
 * Builds the station page and keeps it in step with the station model. The constructors run
 * build() and then bind(), because the callbacks and retranslateUi() use the widgets unchecked.
 * Model values arrive in onValueChanged(), which fills the editors and also decides whether the
 * device and firmware parts are shown. The two status texts combine several properties, so their
 * update functions read the model afresh and are called both when a value changes and when the
 * language does. Edits go back through sendModelValue().
 */
#include "orbisk/widgets/properties/station_property_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/property_models/station_property_model.h"
#include "orbisk/shell/lumek_length_strategy.h"
#include "orbisk/widgets/line_widget.h"
#include "orbisk/widgets/lumek_progressive_disclosure_button.h"
#include "orbisk/widgets/properties/property_page_parts.h"
#include "orbisk/widgets/widget_texts.h"

#include "lumek_style/lumek_style.h"
#include "lx_gui/widgets/user_number_spin_box.h"
#include "lx_objects/device_model_tables.h"
#include "hardware/controller_network/node_info.h"

#include "tarnix_core/util/running_version.h"
#include "tarnix_core/util/software_version.h"
#include "tarnix_widgets/length_spin_box.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using StationPageModel = StationPropertyModel;
// Goes into the number box's kind when the box is built.
constexpr int StationPageArray = 50;
// The item role that holds a space's model value, used both to read the row the user picks and to
// show the value the model delivers. The two uses have to agree.
constexpr int StationPageSpaceRole = 257;

QLabel *newStationCaption(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// With an owner the grid becomes that widget's layout at once. With null it stays free until
// addLayout() takes it over, as build() does for the identity rows.
QGridLayout *stationPageGrid(QWidget *owner)
{
    auto *grid = owner ? new QGridLayout(owner) : new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    return grid;
}

// The button has no text of its own; bind() gives it an action, which supplies the text, the icon
// and what a click does.
QToolButton *newStationSectionButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    return button;
}

} // namespace

StationPropertyWidget::StationPropertyWidget(LumekAppEngine *engine, QWidget *parent) : PropertiesView(parent)
{
    // Checked apart from the engine, since the space list is asked from the model itself and the
    // model may be null even when there is an engine.
    StationPropertyModel *model = engine ? engine->stationPropertyModel() : nullptr;
    build(engine ? engine->sharedLengthStrategy() : nullptr);
    bind(model, model ? model->spaceFilterModel() : nullptr);
}

StationPropertyWidget::StationPropertyWidget(AbstractPropertyModel *model, QAbstractItemModel *spaceList,
                                             std::shared_ptr<Tarnix::LengthStrategy> lengths, QWidget *parent)
    : PropertiesView(parent)
{
    build(std::move(lengths));
    bind(model, spaceList);
}

StationPropertyWidget::~StationPropertyWidget()
{
    leadingActions.clear();
    trailingActions.clear();
}

// Creates the page from top to bottom: online status, device details, identity, disclosure button,
// placement. The parts that can be hidden are widgets with layouts of their own, so one call on
// the section hides its rows and its separator line too.
void StationPropertyWidget::build(std::shared_ptr<Tarnix::LengthStrategy> lengths)
{
    setObjectName(QStringLiteral("StationPropertyWidget"));
    auto *layout = new QVBoxLayout(this);

    m_onlineSection = new QWidget(this);
    auto *online = new QVBoxLayout(m_onlineSection);
    online->setContentsMargins(0, 0, 0, 0);
    m_online = newStatusLabel(m_onlineSection);
    m_stationButton = newStationSectionButton(m_onlineSection);
    online->addWidget(m_online);
    online->addWidget(m_stationButton, 0, Qt::AlignHCenter);
    online->addWidget(new LineWidget(Qt::Horizontal, m_onlineSection));
    layout->addWidget(m_onlineSection);

    m_deviceSection = new QWidget(this);
    QGridLayout *device = stationPageGrid(m_deviceSection);
    // Sits inside the device section, so hiding that section hides the firmware warning as well,
    // whatever the box's own visibility.
    m_firmwareBox = new QWidget(m_deviceSection);
    auto *firmware = new QVBoxLayout(m_firmwareBox);
    firmware->setContentsMargins(0, 0, 0, 0);
    m_firmwareWarning = newStatusLabel(m_firmwareBox);
    // Set once and for good, as this label carries nothing but a warning. The online label changes
    // colour with each Online value instead.
    setWarningPalette(*m_firmwareWarning, true);
    m_firmwareButton = newStationSectionButton(m_firmwareBox);
    m_firmwareButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    firmware->addWidget(m_firmwareWarning);
    firmware->addWidget(m_firmwareButton, 0, Qt::AlignHCenter);
    firmware->addWidget(new LineWidget(Qt::Horizontal, m_firmwareBox));
    device->addWidget(m_firmwareBox, 0, 0, 1, 2);
    m_firmwareCaption = newStationCaption(m_deviceSection);
    m_firmwareValue = new QLabel(m_deviceSection);
    m_ipCaption = newStationCaption(m_deviceSection);
    m_ipValue = new QLabel(m_deviceSection);
    device->addWidget(m_firmwareCaption, 1, 0);
    device->addWidget(m_firmwareValue, 1, 1);
    device->addWidget(m_ipCaption, 2, 0);
    device->addWidget(m_ipValue, 2, 1);
    device->addWidget(new LineWidget(Qt::Horizontal, m_deviceSection), 3, 0, 1, 2);
    layout->addWidget(m_deviceSection);

    // The name and number rows go straight into the page's layout, outside any section, so they
    // stay when the device parts are hidden.
    QGridLayout *identity = stationPageGrid(nullptr);
    m_nameCaption = newStationCaption(this);
    m_name = new QLineEdit(this);
    m_numberCaption = newStationCaption(this);
    m_number = new UserNumberSpinBox(this);
    m_number->kind = StationPageArray;
    identity->addWidget(m_nameCaption, 0, 0);
    identity->addWidget(m_name, 0, 1);
    identity->addWidget(m_numberCaption, 1, 0);
    identity->addWidget(m_number, 1, 1);
    layout->addLayout(identity);

    m_disclosure = new LumekProgressiveDisclosureButton(this);
    layout->addWidget(m_disclosure);

    m_placementSection = new QWidget(this);
    QGridLayout *placement = stationPageGrid(m_placementSection);
    m_placementHeading = new QLabel(m_placementSection);
    m_placementHeading->setFont(LumekStyle::bodyFont());
    m_spaceCaption = newStationCaption(m_placementSection);
    m_space = new QComboBox(m_placementSection);
    // The combo box takes its width from the entries present when it is first shown; entries that
    // arrive later do not resize it.
    m_space->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_xCaption = newStationCaption(m_placementSection);
    m_x = new LengthSpinBox(lengths, m_placementSection);
    m_yCaption = newStationCaption(m_placementSection);
    m_y = new LengthSpinBox(lengths, m_placementSection);
    refreshOnUnitChange(lengths, {StationPageModel::X, StationPageModel::Y});
    placement->addWidget(m_placementHeading, 0, 0, 1, 2);
    placement->addWidget(m_spaceCaption, 1, 0);
    placement->addWidget(m_space, 1, 1);
    placement->addWidget(m_xCaption, 2, 0);
    placement->addWidget(m_x, 2, 1);
    placement->addWidget(m_yCaption, 3, 0);
    placement->addWidget(m_y, 3, 1);
    m_disclosure->addTarget(m_placementSection);
    layout->addWidget(m_placementSection);
    layout->addStretch(1);

    // Links neighbouring pairs so that Tab runs down the page, from the station button through
    // name and number to the placement editors.
    QWidget *order[] = {m_stationButton, m_name, m_number, m_disclosure, m_space, m_x, m_y};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The placement section has to be registered with addTarget() before this click, or the button
    // would act without it.
    m_disclosure->click();

    // A name is sent only when the user changed it: an untouched field of
    // several differently named stations is empty, and leaving it would
    // otherwise rename them all.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (!m_name->isModified())
            return;
        // Reset before sending, so that a second editingFinished for the same text, such as the
        // loss of focus after Return, sends nothing.
        m_name->setModified(false);
        sendModelValue(StationPageModel::Name, m_name->text());
    });
    connect(m_number, &QAbstractSpinBox::editingFinished, this,
            [this] { sendModelValue(StationPageModel::Number, quint32(m_number->value())); });
    // activated reports the user's choice but not a row set from code, so the space shown by
    // onValueChanged() is not sent back.
    connect(m_space, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { sendModelValue(StationPageModel::Space, m_space->itemData(index, StationPageSpaceRole)); });
    connect(m_x, &LengthSpinBox::valueChanged, this, [this](double value) { sendPosition(StationPageModel::X, value); });
    connect(m_y, &LengthSpinBox::valueChanged, this, [this](double value) { sendPosition(StationPageModel::Y, value); });
}

void StationPropertyWidget::bind(AbstractPropertyModel *model, QAbstractItemModel *spaceList)
{
    // The list first, so that the space the model delivers finds its row.
    if (spaceList)
        m_space->setModel(spaceList);
    // The model is set before the texts, because retranslateUi() also writes the status lines,
    // which read their data from it.
    setModel(model);
    // Runs without a model too: the captions get their texts, and the two status updates return
    // early.
    retranslateUi();
    if (!model)
        return;
    if (QAction *change = model->action(StationPageModel::ChangeStationAction))
        m_stationButton->setDefaultAction(change);
    // The same action is also added to the leading actions below. Button and entry share one
    // QAction, so a change of its text or enabled state reaches both.
    if (QAction *reload = model->action(StationPageModel::ReloadFirmwareAction))
        m_firmwareButton->setDefaultAction(reload);
    // Ids that the model has no action for are left out; the order here is the order in which the
    // actions are added.
    for (int id : {StationPageModel::EditInterfaceAction, StationPageModel::PreviewInterfaceAction, StationPageModel::ReloadFirmwareAction,
                   StationPageModel::ConfigureStationAction})
        if (QAction *action = model->action(id))
            addLeadingAction(action);
    if (QAction *remove = model->action(StationPageModel::DeleteAction))
        addTrailingAction(remove);
}

// Rounds to whole millimetres before sending, so 820.4 goes to the model as 820 and a negative
// value as 0.
void StationPropertyWidget::sendPosition(int32_t propertyId, double millimetres)
{
    sendModelValue(propertyId, wholeMillimetres(millimetres));
}

void StationPropertyWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    switch (propertyId) {
    case StationPageModel::Name: {
        // Placeholder only if all bits of DefaultValue are set in the name's current flags.
        // Without a model the name is shown as ordinary text.
        const bool placeholder =
            model() && (uint32_t(model()->flags(StationPageModel::Name)) & StationPageModel::DefaultValue) == StationPageModel::DefaultValue;
        showNameValue(*m_name, value, placeholder);
        break;
    }
    case StationPageModel::Number:
        showUserNumber(*m_number, value);
        break;
    case StationPageModel::Space:
        updateComboBox(m_space, value, StationPageSpaceRole);
        m_space->update();
        break;
    case StationPageModel::X:
        updateLengthSpinBox(m_x, value);
        break;
    case StationPageModel::Y:
        updateLengthSpinBox(m_y, value);
        break;
    // The layout size comes as a property of the station model and bounds the position. A size of
    // 5000 by 3000 gives X up to 5000 and Y up to 3000; an invalid size, -1 by -1, gives 0 for
    // both.
    case StationPageModel::LayoutSize: {
        const QSize size = value.toSize();
        m_x->setRange(0, qMax(0, size.width()));
        m_y->setRange(0, qMax(0, size.height()));
        break;
    }
    // The value itself is not used: the text takes the serial number from the device key, which
    // updateOnlineText() reads from the model.
    case StationPageModel::SerialNumber:
        updateOnlineText();
        break;
    case StationPageModel::Online: {
        updateOnlineText();
        // An invalid value counts as offline: the status line turns to the warning colour and the
        // firmware and IP rows disappear.
        const bool online = value.isValid() && value.toBool();
        setWarningPalette(*m_online, !online);
        m_deviceSection->setVisible(online);
        break;
    }
    case StationPageModel::FirmwareVersion:
        if (value.isValid()) {
            const SoftwareVersion version = qvariant_cast<SoftwareVersion>(value);
            m_firmwareValue->setText(version.toString(false));
            updateFirmwareWarning();
            // Any difference shows the box, not just an older device: with the application at 3.1,
            // both 3.0 and 3.2 do. The text is written first, so that the box does not appear with
            // the previous warning.
            m_firmwareBox->setVisible(version != applicationSoftwareVersion());
        } else {
            // No known version, so neither a number nor a warning is shown;
            // updateFirmwareWarning() is not called and the hidden text may be out of date.
            m_firmwareValue->clear();
            m_firmwareBox->hide();
        }
        break;
    case StationPageModel::IpAddress:
        m_ipValue->setText(value.toString());
        break;
    default:
        break;
    }
}

// Enabled goes to the editors, while Visible matters for two properties only: the space row and
// the online section.
void StationPropertyWidget::onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags)
{
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    switch (propertyId) {
    case StationPageModel::Name: m_name->setEnabled(enabled); break;
    case StationPageModel::Number: m_number->setEnabled(enabled); break;
    case StationPageModel::Space:
        // The caption is a separate label, so it has to be hidden along with its combo box.
        m_spaceCaption->setVisible(visible);
        m_space->setVisible(visible);
        m_space->setEnabled(enabled);
        break;
    case StationPageModel::X: m_x->setEnabled(enabled); break;
    case StationPageModel::Y: m_y->setEnabled(enabled); break;
    // This flag governs the online section alone; the device section follows the Online value in
    // onValueChanged().
    case StationPageModel::DeviceSettings: m_onlineSection->setVisible(visible); break;
    default: break;
    }
}

// Chooses between four sentences: no device, no device of a named kind, online and offline. It
// reads all it needs from the model, so callers need not pass the value that changed.
void StationPropertyWidget::updateOnlineText()
{
    AbstractPropertyModel *bound = model();
    if (!bound)
        return;
    const NodeKey key = qvariant_cast<NodeKey>(bound->value(StationPageModel::DeviceKey));
    // An empty serial number means that no device is assigned, and the online state is then not
    // looked at.
    if (key.serial.isEmpty()) {
        // A station without a device, or stations of mixed kinds, report
        // kind 255, which has no name.
        const QString name = deviceModelName(key.deviceType, 0, false);
        m_online->setText(name.isEmpty() ? widgetTr("No device is assigned to the station.")
                                         : widgetTr("No %1 is assigned to the station.").arg(name));
        return;
    }
    // A state that is not valid reads as offline, the same rule that onValueChanged() uses for the
    // colour. Each sentence is translated whole, with %1 for the device, so that a language may
    // place the name where it needs to.
    const QVariant online = bound->value(StationPageModel::Online);
    m_online->setText((online.isValid() && online.toBool() ? widgetTr("%1 is online.") : widgetTr("%1 is offline."))
                          .arg(deviceModelNameWithSerial(key.serial, key.deviceType, 0)));
}

// Writes the text only; whether the box is visible is decided in onValueChanged().
void StationPropertyWidget::updateFirmwareWarning()
{
    const QVariant value = model() ? model()->value(StationPageModel::FirmwareVersion) : QVariant();
    // Also ends the function when there is no model, so model() can be used unchecked further
    // down.
    if (value.isNull())
        return;
    const SoftwareVersion version = qvariant_cast<SoftwareVersion>(value);
    if (version == applicationSoftwareVersion()) {
        m_firmwareWarning->clear();
        return;
    }
    const NodeKey key = qvariant_cast<NodeKey>(model()->value(StationPageModel::DeviceKey));
    // Both texts are passed in one arg() call, which fills %1 and %2 in a single pass. With
    // chained calls, a percent sign and digit in the device name could be taken for a place
    // marker.
    m_firmwareWarning->setText(widgetTr("The %1 is running a different firmware version (%2)")
                                   .arg(deviceModelName(key.deviceType, 0, false), version.toString(false)));
}

// Besides the fixed captions it rebuilds the two status lines, since these mix translated
// sentences with device data and would otherwise stay in the old language until the next model
// change.
void StationPropertyWidget::retranslateUi()
{
    m_firmwareCaption->setText(widgetTr("Firmware"));
    m_ipCaption->setText(widgetTr("IP address"));
    m_nameCaption->setText(widgetTr("Name"));
    m_numberCaption->setText(widgetTr("Number"));
    m_spaceCaption->setText(widgetTr("Space"));
    m_xCaption->setText(widgetTr("X"));
    m_yCaption->setText(widgetTr("Y"));
    m_placementHeading->setText(widgetTr("Placement"));
    m_disclosure->setText(widgetTr("Properties"));
    updateOnlineText();
    updateFirmwareWarning();
}
