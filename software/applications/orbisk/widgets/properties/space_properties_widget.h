#pragma once

#include "tarnix_widgets/properties_view.h"
#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

#include <memory>

class LumekAppEngine;
class LumekProgressiveDisclosureButton;
class QAbstractItemModel;
class QComboBox;
class QLabel;
class QLineEdit;
class UserNumberSpinBox;

namespace Tarnix {
class LengthSpinBox;
class LengthStrategy;
} // namespace Tarnix

// The space page of the properties panel: the selected spaces' name, number
// and colour, and under the disclosure button their plan position and
// dependency type. Every edit goes to the engine's space model; the canvas
// size bounds the position.
class SpacePropertiesWidget
    : public PropertiesView<TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT
public:
    SpacePropertiesWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    // Tests bind models of their own; any but the space model may be null.
    SpacePropertiesWidget(AbstractPropertyModel *model, QAbstractItemModel *colours, AbstractPropertyModel *canvas,
                          std::shared_ptr<Tarnix::LengthStrategy> lengths, QWidget *parent = nullptr);
    ~SpacePropertiesWidget() override;

    void retranslateUi() override;

    // For the panel's tests and pictures.
    QLineEdit *nameEdit() const { return m_name; }
    UserNumberSpinBox *numberBox() const { return m_number; }
    QComboBox *colourCombo() const { return m_colour; }
    QComboBox *typeCombo() const { return m_type; }
    Tarnix::LengthSpinBox *xBox() const { return m_x; }
    Tarnix::LengthSpinBox *yBox() const { return m_y; }
    QWidget *panel() const { return m_panel; }
    LumekProgressiveDisclosureButton *disclosureButton() const { return m_disclosure; }

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    void onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags) override;

private:
    enum Caption { ColourCaption, NameCaption, NumberCaption, TypeCaption, XCaption, YCaption, CaptionCount };
    enum Heading { DependencyHeading, SpaceHeading, PlacementHeading, HeadingCount };

    void build(QAbstractItemModel *colours, std::shared_ptr<Tarnix::LengthStrategy> lengths);
    void bind(AbstractPropertyModel *model, AbstractPropertyModel *canvas);
    void onCanvasChanged(int propertyId, const QVariant &value);
    void sendPosition(int32_t propertyId, double millimetres);

    QLabel *m_captions[CaptionCount] = {};
    QLabel *m_headings[HeadingCount] = {};
    QLineEdit *m_name = nullptr;
    UserNumberSpinBox *m_number = nullptr;
    QComboBox *m_colour = nullptr;
    QComboBox *m_type = nullptr;
    Tarnix::LengthSpinBox *m_x = nullptr;
    Tarnix::LengthSpinBox *m_y = nullptr;
    QWidget *m_panel = nullptr;
    LumekProgressiveDisclosureButton *m_disclosure = nullptr;
};
