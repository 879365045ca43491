#pragma once

#include "tarnix_widgets/properties_view.h"
#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

class LumekAppEngine;
class LumekProgressiveDisclosureButton;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class SpinBoxEdits;
class UserNumberSpinBox;

namespace Tarnix {
class LengthSpinBox;
class RotationSpinBox;
} // namespace Tarnix

// The fixture page of the properties panel: every editor bound by id to the
// engine's fixture model; the placement, appearance and dimming sections sit
// under a disclosure button.
class FixturePropertyWidget
    : public PropertiesView<TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT
public:
    explicit FixturePropertyWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~FixturePropertyWidget() override;

    void retranslateUi() override;

    // For the panel's tests and screenshots.
    QLineEdit *nameEdit() const { return m_name; }
    UserNumberSpinBox *numberBox() const { return m_number; }
    QSpinBox *orderBox() const { return m_order; }
    QComboBox *spaceCombo() const { return m_space; }
    Tarnix::LengthSpinBox *xBox() const { return m_x; }
    Tarnix::LengthSpinBox *yBox() const { return m_y; }
    Tarnix::LengthSpinBox *widthBox() const { return m_width; }
    Tarnix::LengthSpinBox *heightBox() const { return m_height; }
    Tarnix::RotationSpinBox *angleBox() const { return m_angle; }
    QComboBox *shapeCombo() const { return m_shape; }
    QSpinBox *intensityBox() const { return m_intensity; }
    QComboBox *curveCombo() const { return m_curve; }
    QLabel *typeLabel() const { return m_type; }
    LumekProgressiveDisclosureButton *disclosureButton() const { return m_disclosure; }
    QWidget *placementSection() const { return m_placement; }
    QWidget *appearanceSection() const { return m_appearance; }
    QWidget *disclosedArea() const { return m_disclosed; }

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    void onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags) override;

private:
    enum Label { TypeLabel, NameLabel, NumberLabel, OrderLabel, SpaceLabel, XLabel, YLabel, WidthLabel,
                 HeightLabel, AngleLabel, ShapeLabel, IntensityLabel, CurveLabel, LabelCount };
    enum Heading { FixtureHeading, PlacementHeading, AppearanceHeading, DimmingHeading, HeadingCount };

    QGridLayout *newGrid(QWidget *owner, Heading heading, std::initializer_list<std::pair<Label, QWidget *>> rows);
    void connectEditors();
    void showLabelAndEditor(Label label, QWidget *editor, AbstractPropertyModel::Flags flags, bool enable);

    LumekAppEngine *m_engine;
    QLabel *m_labels[LabelCount] = {};
    QLabel *m_headings[HeadingCount] = {};
    QLabel *m_type = nullptr;
    QLineEdit *m_name = nullptr;
    UserNumberSpinBox *m_number = nullptr;
    QSpinBox *m_order = nullptr;
    QComboBox *m_space = nullptr;
    Tarnix::LengthSpinBox *m_x = nullptr;
    Tarnix::LengthSpinBox *m_y = nullptr;
    Tarnix::LengthSpinBox *m_width = nullptr;
    Tarnix::LengthSpinBox *m_height = nullptr;
    Tarnix::RotationSpinBox *m_angle = nullptr;
    QComboBox *m_shape = nullptr;
    QSpinBox *m_intensity = nullptr;
    QComboBox *m_curve = nullptr;
    SpinBoxEdits *m_orderEdits = nullptr;
    SpinBoxEdits *m_intensityEdits = nullptr;
    QWidget *m_placement = nullptr;
    QWidget *m_appearance = nullptr;
    QWidget *m_disclosed = nullptr;
    LumekProgressiveDisclosureButton *m_disclosure = nullptr;
};
