/*
 * Builds the controller page once, then keeps its texts, colours and section visibility in step
 * with a property model. Value changes and flag changes arrive through two handlers, which pass
 * most of the work to small update methods. Those methods read the model again instead of taking
 * the changed value, because one sentence often depends on several properties. The same methods
 * run on a language change, so they have to cope with a missing model. The upload button is a
 * special case: it shows only when both its action and the project state agree.
 */
#include "orbisk/widgets/properties/controller_property_widget.h"

#include "orbisk/cloud/cloud_device_status.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/widgets/line_widget.h"
#include "orbisk/widgets/properties/property_page_parts.h"
#include "orbisk/widgets/widget_texts.h"

#include "lx_objects/device_model_tables.h"

#include "tarnix_core/util/running_version.h"
#include "tarnix_core/util/software_version.h"
#include "tarnix_widgets/tarnix_tool_button.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using ControllerPageModel = ControllerPropertyModel;

// A section button whose showing the page may veto: the button follows its
// action's visibility, as every section button does, but stays hidden while
// the page says so.
class GatedToolButton : public TarnixToolButton
{
public:
    using TarnixToolButton::TarnixToolButton;
    // The veto sits in the virtual call itself, so any caller that tries to show the button, be it
    // a layout parent or the action handling, passes through it.
    void setVisible(bool visible) override { TarnixToolButton::setVisible(visible && m_allowed); }
    // Applies the new verdict at once by asking for the visibility the action wants. A button
    // without a default action counts as wanted, so the verdict alone decides.
    void setAllowed(bool allowed)
    {
        m_allowed = allowed;
        setVisible(!defaultAction() || defaultAction()->isVisible());
    }

private:
    bool m_allowed = true;
};

QString controllerModelName() { return deviceModelName(ControllerPageModel::ControllerDeviceType, 0, false); }

QVBoxLayout *controllerSectionColumn(QWidget *owner)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

bool controllerFlagOn(AbstractPropertyModel::Flags flags, AbstractPropertyModel::Flag flag) { return flags.testFlag(flag); }

// Only a value of the registered type counts; anything else reads as no
// cloud link at all.
Cloud::DeviceStatus controllerCloudStatusOf(const QVariant &value)
{
    // The type is compared exactly instead of asking whether the value converts, so a plain
    // integer is not taken for a set of status flags.
    if (value.userType() == qMetaTypeId<Cloud::DeviceStatus>())
        return value.value<Cloud::DeviceStatus>();
    return Cloud::DeviceStatus();
}

// The project states 1 to 5 from the registered type or a plain number; 0
// for anything else.
int controllerProjectStateOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return ControllerPageModel::NoInformation;
    int state = ControllerPageModel::NoInformation;
    if (value.userType() == qMetaTypeId<ControllerPageModel::ProjectState>()) {
        state = int(value.value<ControllerPageModel::ProjectState>());
    } else {
        // Text that holds a number is accepted too: "3" gives 3, while "abc" fails to parse and
        // gives NoInformation.
        bool ok = false;
        const int number = value.toInt(&ok);
        state = ok ? number : int(ControllerPageModel::NoInformation);
    }
    // A number outside the range is not moved to the nearest end: one past SameVersion becomes
    // NoInformation, so it can't pass for a matching project.
    return state >= ControllerPageModel::NoInformation && state <= ControllerPageModel::SameVersion ? state : int(ControllerPageModel::NoInformation);
}

} // namespace

// The cast leaves the model null when the object is missing or of another type. The page is then
// still laid out and given its texts, but no actions are attached.
ControllerPropertyWidget::ControllerPropertyWidget(QObject *model, QWidget *parent)
    : PropertiesView(parent), m_controllerModel(qobject_cast<AbstractPropertyModel *>(model))
{
    setObjectName(QStringLiteral("ControllerPropertyWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Only the project button is the gated kind, and updateProjectSection relies on that when it
    // casts the button back.
    for (int i = 0; i < ButtonCount; ++i) {
        m_buttons[i] = i == ProjectButton ? new GatedToolButton(this) : new TarnixToolButton(this);
        m_buttons[i]->setAutoRaise(true);
    }
    m_buttons[FirmwareButton]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_buttons[ProjectButton]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // Puts labels, button and separator line into one widget, so hiding a section takes its line
    // along and leaves no stray rule on the page. The button is moved here from the page, its
    // first parent.
    auto addSection = [this, layout](Section which, std::initializer_list<QWidget *> labels, Button button) {
        auto *section = new QWidget(this);
        QVBoxLayout *column = controllerSectionColumn(section);
        for (QWidget *label : labels) {
            label->setParent(section);
            column->addWidget(label);
        }
        m_buttons[button]->setParent(section);
        column->addWidget(m_buttons[button], 0, Qt::AlignHCenter);
        column->addWidget(new LineWidget(Qt::Horizontal, section));
        m_sections[which] = section;
        layout->addWidget(section);
    };
    m_assignment = newStatusLabel(this);
    m_site = newStatusLabel(this);
    m_firmwareWarning = newStatusLabel(this);
    setWarningPalette(*m_firmwareWarning, true);
    m_explanation = new QLabel(this);
    m_explanation->setWordWrap(true);
    m_explanation->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_project = newStatusLabel(this);
    addSection(AssignmentSection, {m_assignment}, AssignmentButton);
    addSection(SiteSection, {m_site}, SiteButton);
    addSection(FirmwareSection, {m_firmwareWarning, m_explanation}, FirmwareButton);
    addSection(ProjectSection, {m_project}, ProjectButton);

    auto *details = new QWidget(this);
    auto *grid = new QGridLayout(details);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    // The Detail value doubles as the grid row, so caption and value share an index. The separator
    // then goes into row DetailCount, just below the last detail.
    for (int row = 0; row < DetailCount; ++row) {
        m_captions[row] = new QLabel(details);
        m_captions[row]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_values[row] = new QLabel(details);
        grid->addWidget(m_captions[row], row, 0);
        grid->addWidget(m_values[row], row, 1);
    }
    grid->addWidget(new LineWidget(Qt::Horizontal, details), DetailCount, 0, 1, 2);
    m_sections[DetailsSection] = details;
    layout->addWidget(details);

    m_buttons[InputsButton]->setParent(this);
    layout->addWidget(m_buttons[InputsButton], 0, Qt::AlignHCenter);
    layout->addWidget(new LineWidget(Qt::Horizontal, this));
    layout->addStretch(1);

    // Runs i from 1 to 3, linking assignment to site, site to firmware and firmware to project.
    for (int i = 1; i <= ProjectButton; ++i)
        setTabOrder(m_buttons[i - 1], m_buttons[i]);

    // Comes after all labels and sections exist, since the change handlers and update methods use
    // those pointers without checking them. The texts follow once the model is set, because
    // several of them are read through model().
    setModel(m_controllerModel.data());
    retranslateUi();
    if (!m_controllerModel)
        return;
    const struct
    {
        Button button;
        int action;
    } defaults[] = {{AssignmentButton, ControllerPageModel::ChangeControllerAction},
                    {SiteButton, ControllerPageModel::AddToRemoteSiteAction},
                    {FirmwareButton, ControllerPageModel::ReloadFirmwareAction},
                    {ProjectButton, ControllerPageModel::UploadProjectAction},
                    {InputsButton, ControllerPageModel::ConfigureInputsAction}};
    // An action the model doesn't offer is skipped, and its button stays without a default action.
    for (const auto &entry : defaults)
        if (QAction *action = m_controllerModel->action(entry.action))
            m_buttons[entry.button]->setDefaultAction(action);
    // The button takes its action's visibility on every change of it; the
    // project state has the last word.
    if (QAction *upload = m_controllerModel->action(ControllerPageModel::UploadProjectAction))
        connect(upload, &QAction::changed, this, &ControllerPropertyWidget::updateProjectSection);
    // Repeated although retranslateUi has already run it: at that time the button had no default
    // action and counted as wanted. Now the upload action's own visibility is taken into account.
    updateProjectSection();
    for (int id : {ControllerPageModel::BeaconAction, ControllerPageModel::UploadProjectAction, ControllerPageModel::ReloadFirmwareAction,
                   ControllerPageModel::ConfigureControllerAction, ControllerPageModel::ViewLogAction, ControllerPageModel::ViewWebInterfaceAction})
        if (QAction *action = m_controllerModel->action(id))
            addLeadingAction(action);
    for (int id : {ControllerPageModel::ConfigureRemoteSiteAction, ControllerPageModel::LogInAction, ControllerPageModel::ChangeAuthenticationActionId})
        if (QAction *action = m_controllerModel->action(id))
            addTrailingAction(action);
}

// Empties both action lists before the base class destructors run.
ControllerPropertyWidget::~ControllerPropertyWidget()
{
    leadingActions.clear();
    trailingActions.clear();
}

// Defined here because the header only forward-declares the button class, and the conversion to
// QToolButton needs the full type.
QToolButton *ControllerPropertyWidget::button(Button which) const { return m_buttons[which]; }

// Handles one changed property at a time. Serial, display name and online state meet in one
// sentence, and cloud status and site name in another, so a change to any of them rebuilds the
// whole sentence.
void ControllerPropertyWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    switch (propertyId) {
    case ControllerPageModel::DisplayName:
    case ControllerPageModel::Serial:
        updateAssignmentText();
        break;
    case ControllerPageModel::Online:
        updateAssignmentText();
        // An unknown online state is coloured like an offline one, which matches the wording
        // updateAssignmentText chooses.
        setWarningPalette(*m_assignment, !value.isValid() || !value.toBool());
        break;
    case ControllerPageModel::Capacity:
        m_values[CapacityDetail]->setText(value.isValid() ? QString::number(value.toUInt()) : QString());
        break;
    case ControllerPageModel::CloudStatus:
    case ControllerPageModel::SiteName:
        updateSiteText();
        break;
    case ControllerPageModel::FirmwareVersion: {
        // Without a version there is nothing to compare, so the section goes away along with the
        // detail text, and the warning label keeps its last text out of sight.
        if (!value.isValid()) {
            m_values[FirmwareDetail]->clear();
            m_sections[FirmwareSection]->hide();
            break;
        }
        const SoftwareVersion version = qvariant_cast<SoftwareVersion>(value);
        m_values[FirmwareDetail]->setText(version.toString(false));
        updateFirmwareWarning();
        const QVariant direct = model() ? model()->value(ControllerPageModel::DirectConnection) : QVariant();
        const bool reachable = direct.isValid() && direct.toBool();
        // Both conditions must hold: a differing version on a controller that is not directly
        // connected keeps the section hidden, as does a matching version on one that is.
        m_sections[FirmwareSection]->setVisible(reachable && version != applicationSoftwareVersion());
        break;
    }
    case ControllerPageModel::IpAddress:
        m_values[IpAddressDetail]->setText(value.toString());
        break;
    case ControllerPageModel::ControllerProjectState:
    case ControllerPageModel::ControllerProjectName:
        updateProjectSection();
        break;
    default:
        break;
    }
}

// Visibility of rows and sections follows the Visible flag, separately from the values. The
// firmware section is the exception: its flag governs only the detail row, while onValueChanged
// decides on the section.
void ControllerPropertyWidget::onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags)
{
    const bool visible = controllerFlagOn(flags, AbstractPropertyModel::Visible);
    switch (propertyId) {
    case ControllerPageModel::Capacity:
    case ControllerPageModel::FirmwareVersion:
    case ControllerPageModel::IpAddress: {
        const Detail row = propertyId == ControllerPageModel::Capacity          ? CapacityDetail
                           : propertyId == ControllerPageModel::FirmwareVersion ? FirmwareDetail
                                                                  : IpAddressDetail;
        m_captions[row]->setVisible(visible);
        m_values[row]->setVisible(visible);
        updateDetailsVisibility();
        break;
    }
    case ControllerPageModel::CloudStatus:
        m_sections[SiteSection]->setVisible(visible);
        break;
    case ControllerPageModel::OnRemoteSite:
        // The flags of this property choose between two wordings of the site text, so a change of
        // flags alone calls for new text.
        updateSiteText();
        break;
    case ControllerPageModel::ControllerProjectState:
        m_sections[ProjectSection]->setVisible(visible);
        break;
    default:
        break;
    }
}

// An empty serial means no controller is assigned, and a missing value reads the same way because
// it converts to an empty string. Name and online state are not looked at in that case. Without a
// model the label stays as it was.
void ControllerPropertyWidget::updateAssignmentText()
{
    AbstractPropertyModel *bound = model();
    if (!bound)
        return;
    if (bound->value(ControllerPageModel::Serial).toString().isEmpty()) {
        m_assignment->setText(widgetTr("No %1 is assigned to the project.").arg(controllerModelName()));
        return;
    }
    const QString name = bound->value(ControllerPageModel::DisplayName).toString();
    const QVariant online = bound->value(ControllerPageModel::Online);
    m_assignment->setText(
        (online.isValid() && online.toBool() ? widgetTr("%1 is online.") : widgetTr("%1 is offline.")).arg(name));
}

// Tests the status flags from the most specific to the least, and the first match wins. A status
// with both HasCloudDeviceId and CloudConnected therefore names the site instead of stopping at
// the general sentence.
void ControllerPropertyWidget::updateSiteText()
{
    AbstractPropertyModel *bound = model();
    const Cloud::DeviceStatus status = controllerCloudStatusOf(bound ? bound->value(ControllerPageModel::CloudStatus) : QVariant());
    const QString name = controllerModelName();
    QString text;
    if (status.testFlag(Cloud::HasCloudDeviceId)) {
        // The model can't be null here, since without one the status has no flags set. Both
        // arguments go in by a single call, so a "%1" inside a name is not replaced in turn.
        text = widgetTr("%1 is connected to %2.").arg(name, bound->value(ControllerPageModel::SiteName).toString());
    } else if (status.testFlag(Cloud::CloudConnected)) {
        const bool loggedIn = bound && controllerFlagOn(bound->flags(ControllerPageModel::OnRemoteSite), AbstractPropertyModel::Enabled);
        text = (loggedIn ? widgetTr("%1 is connected to a different Site.")
                         : widgetTr("%1 is connected to a Remote Site."))
                   .arg(name);
    } else if (status.testFlag(Cloud::CloudStateSet)) {
        text = widgetTr("%1 is connecting to a Remote Site...").arg(name);
    } else {
        text = widgetTr("%1 is not connected to a Site.").arg(name);
    }
    m_site->setText(text);
}

// Sets the text only; whether the section shows is decided in onValueChanged. With no version the
// previous text is left alone, and with a matching one it is cleared.
void ControllerPropertyWidget::updateFirmwareWarning()
{
    const QVariant value = model() ? model()->value(ControllerPageModel::FirmwareVersion) : QVariant();
    if (value.isNull())
        return;
    const SoftwareVersion version = qvariant_cast<SoftwareVersion>(value);
    if (version == applicationSoftwareVersion())
        m_firmwareWarning->clear();
    else
        m_firmwareWarning->setText(
            widgetTr("%1 is running a different firmware version (%2)").arg(controllerModelName(), version.toString(false)));
}

// Button and colour follow different rules. NoInformation hides the button but keeps the warning
// colour, SameVersion hides it and drops the warning, and the states in between show both,
// provided the action is visible. A model that has gone away reads as NoInformation with an empty
// text.
void ControllerPropertyWidget::updateProjectSection()
{
    const int state =
        controllerProjectStateOf(m_controllerModel ? m_controllerModel->value(ControllerPageModel::ControllerProjectState) : QVariant());
    static_cast<GatedToolButton *>(m_buttons[ProjectButton])
        ->setAllowed(state != ControllerPageModel::NoInformation && state != ControllerPageModel::SameVersion);
    setWarningPalette(*m_project, state != ControllerPageModel::SameVersion);
    m_project->setText(m_controllerModel ? ControllerPageModel::projectStateText(*m_controllerModel, controllerModelName()) : QString());
}

// Asks isHidden, not isVisible, because a caption inside a hidden section is never visible; with
// isVisible the section could not come back once hidden. One shown caption is enough to keep the
// section.
void ControllerPropertyWidget::updateDetailsVisibility()
{
    bool any = false;
    for (QLabel *caption : m_captions)
        any = any || !caption->isHidden();
    m_sections[DetailsSection]->setVisible(any);
}

// Sentences built from model values go through their update methods, while fixed texts are set
// directly. The detail values are left out, as they hold numbers and addresses, not translated
// words.
void ControllerPropertyWidget::retranslateUi()
{
    updateAssignmentText();
    updateSiteText();
    updateFirmwareWarning();
    m_explanation->setText(widgetTr("Most functions require a matching firmware version."));
    updateProjectSection();
    m_captions[CapacityDetail]->setText(widgetTr("Capacity"));
    m_captions[FirmwareDetail]->setText(widgetTr("Firmware"));
    m_captions[IpAddressDetail]->setText(widgetTr("IP address"));
}
