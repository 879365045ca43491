#pragma once

#include "tarnix_widgets/properties_view.h"
#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QPointer>

class QLabel;
class QToolButton;

namespace Tarnix {
class TarnixToolButton;
} // namespace Tarnix

// The controller page of the properties panel: whether a controller is
// assigned and online, its site, whether its firmware and project match,
// each line with the button that starts the wizard that mends it, and a
// small grid of details. Everything it changes runs through the model's
// actions; it never writes a value.
class ControllerPropertyWidget
    : public PropertiesView<TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT
public:
    enum Section { AssignmentSection, SiteSection, FirmwareSection, ProjectSection, DetailsSection, SectionCount };
    enum Button { AssignmentButton, SiteButton, FirmwareButton, ProjectButton, InputsButton, ButtonCount };
    enum Detail { CapacityDetail, FirmwareDetail, IpAddressDetail, DetailCount };

    explicit ControllerPropertyWidget(QObject *model, QWidget *parent = nullptr);
    ~ControllerPropertyWidget() override;

    void retranslateUi() override;

    // For the panel's tests and pictures.
    QWidget *section(Section which) const { return m_sections[which]; }
    QToolButton *button(Button which) const;
    QLabel *assignmentLabel() const { return m_assignment; }
    QLabel *siteLabel() const { return m_site; }
    QLabel *firmwareWarningLabel() const { return m_firmwareWarning; }
    QLabel *firmwareExplanationLabel() const { return m_explanation; }
    QLabel *projectLabel() const { return m_project; }
    QLabel *detailCaption(Detail which) const { return m_captions[which]; }
    QLabel *detailValue(Detail which) const { return m_values[which]; }

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    void onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags) override;

private:
    void updateAssignmentText();
    void updateSiteText();
    void updateFirmwareWarning();
    void updateProjectSection();
    void updateDetailsVisibility();

    // Kept for the project-state texts; guarded, as the page may outlive it.
    QPointer<AbstractPropertyModel> m_controllerModel;
    QWidget *m_sections[SectionCount] = {};
    Tarnix::TarnixToolButton *m_buttons[ButtonCount] = {};
    QLabel *m_assignment = nullptr;
    QLabel *m_site = nullptr;
    QLabel *m_firmwareWarning = nullptr;
    QLabel *m_explanation = nullptr;
    QLabel *m_project = nullptr;
    QLabel *m_captions[DetailCount] = {};
    QLabel *m_values[DetailCount] = {};
};
