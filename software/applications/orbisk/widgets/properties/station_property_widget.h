/*
 * Declares the station page, which shows one station model and sends edits back to it. Both
 * constructors build the widgets first and bind the model afterwards. From then on the model
 * drives the page through the two protected callbacks, and the accessors give out the live
 * widgets, not copies of their state.
 */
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
class QToolButton;
class UserNumberSpinBox;

namespace Tarnix {
// Declaring the length types is enough here: a shared_ptr can be passed on while its type is still
// incomplete.
class LengthSpinBox;
class LengthStrategy;
} // namespace Tarnix

// The station page of the properties panel: whether the station's device is
// there and runs matching firmware, then the station's name, number, space
// and position, each edit sent to the engine's station model.
class StationPropertyWidget
    : public PropertiesView<TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT
public:
    // A null engine is accepted and gives a labelled page without a model.
    StationPropertyWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    // Tests bind a model of their own; the space list may be null.
    explicit StationPropertyWidget(AbstractPropertyModel *model, QAbstractItemModel *spaceList,
                                   std::shared_ptr<Tarnix::LengthStrategy> lengths, QWidget *parent = nullptr);
    ~StationPropertyWidget() override;

    // Uses the widgets unchecked, so it must not run before build() has created them.
    void retranslateUi() override;

    // For the panel's tests and pictures.
    QWidget *onlineSection() const { return m_onlineSection; }
    // Shown while the station's device is online, hidden otherwise.
    QWidget *deviceSection() const { return m_deviceSection; }
    // A child of the device section: isVisible() is true only if the section is shown too, so an
    // offline device hides the box even when the versions differ.
    QWidget *firmwareBox() const { return m_firmwareBox; }
    QWidget *placementSection() const { return m_placementSection; }
    QLabel *onlineLabel() const { return m_online; }
    QLabel *firmwareWarningLabel() const { return m_firmwareWarning; }
    QLabel *firmwareValueLabel() const { return m_firmwareValue; }
    QLabel *ipValueLabel() const { return m_ipValue; }
    QLabel *spaceCaption() const { return m_spaceCaption; }
    QToolButton *stationButton() const { return m_stationButton; }
    QToolButton *firmwareButton() const { return m_firmwareButton; }
    QLineEdit *nameEdit() const { return m_name; }
    UserNumberSpinBox *numberBox() const { return m_number; }
    QComboBox *spaceCombo() const { return m_space; }
    Tarnix::LengthSpinBox *xBox() const { return m_x; }
    Tarnix::LengthSpinBox *yBox() const { return m_y; }
    LumekProgressiveDisclosureButton *disclosureButton() const { return m_disclosure; }

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    void onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags) override;

private:
    // Runs once per page, ahead of bind().
    void build(std::shared_ptr<Tarnix::LengthStrategy> lengths);
    void bind(AbstractPropertyModel *model, QAbstractItemModel *spaceList);
    void sendPosition(int32_t propertyId, double millimetres);
    // Both update functions take their data from the bound model and change nothing without one,
    // so they can be called at any time after build().
    void updateOnlineText();
    void updateFirmwareWarning();

    // The widgets are created in build() with the page or one of its sections as parent. Qt
    // deletes them with the page, so these pointers own nothing.
    QWidget *m_onlineSection = nullptr;
    QWidget *m_deviceSection = nullptr;
    QWidget *m_firmwareBox = nullptr;
    QWidget *m_placementSection = nullptr;
    QLabel *m_online = nullptr;
    QToolButton *m_stationButton = nullptr;
    QLabel *m_firmwareWarning = nullptr;
    QToolButton *m_firmwareButton = nullptr;
    QLabel *m_firmwareCaption = nullptr;
    QLabel *m_firmwareValue = nullptr;
    QLabel *m_ipCaption = nullptr;
    QLabel *m_ipValue = nullptr;
    QLabel *m_nameCaption = nullptr;
    QLabel *m_numberCaption = nullptr;
    QLabel *m_placementHeading = nullptr;
    QLabel *m_spaceCaption = nullptr;
    QLabel *m_xCaption = nullptr;
    QLabel *m_yCaption = nullptr;
    QLineEdit *m_name = nullptr;
    UserNumberSpinBox *m_number = nullptr;
    QComboBox *m_space = nullptr;
    Tarnix::LengthSpinBox *m_x = nullptr;
    Tarnix::LengthSpinBox *m_y = nullptr;
    LumekProgressiveDisclosureButton *m_disclosure = nullptr;
};
