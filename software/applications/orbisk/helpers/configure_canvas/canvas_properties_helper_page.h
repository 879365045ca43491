/*
 * Splits the work between a form that maps controls to canvas properties and a page that supplies
 * the model, the title and the scrolling. The form takes the backgrounds model and the length
 * strategy when it is built, while the canvas model is attached afterwards with setModel.
 */
#pragma once

// The first page of the canvas wizards: the length unit, the canvas size,
// the grid and the entry to the background images. Every answer is an edit
// of the canvas model at once.

#include "orbisk/widgets/util/helper/helper_page.h"

#include "tarnix_core/util/length_strategy.h"
#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

#include <memory>

class BackgroundElementModel;
class CanvasPropertyModel;
class CardButton;
class LumekTitleLabel;
class QAction;
class QComboBox;
class QLabel;
class SwitchControl;

namespace Tarnix {
class LengthSpinBox;
class TarnixToolButton;
class SemiScrollArea;
} // namespace Tarnix

// A free function, so that its address can be handed to the translation of the unit combo.
QString lengthUnitName(Tarnix::LengthUnit unit);

class ConfigureCanvasPropertyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // backgrounds must not be null: its actions and element count are read during construction.
    ConfigureCanvasPropertyWidget(BackgroundElementModel *backgrounds,
                                  std::shared_ptr<Tarnix::LengthStrategy> lengths, QWidget *parent = nullptr);
    ~ConfigureCanvasPropertyWidget() override;

    void retranslateUi() override;

    // These accessors hand out the form's own controls, which stay owned by the form.
    QComboBox *unitCombo() const { return m_unit; }
    CardButton *backgroundCard() const { return m_backgroundCard; }
    CardButton *clearCard() const { return m_clearCard; }
    Tarnix::LengthSpinBox *widthBox() const { return m_width; }
    Tarnix::LengthSpinBox *heightBox() const { return m_height; }
    Tarnix::LengthSpinBox *spacingBox() const { return m_spacing; }
    SwitchControl *gridSwitch() const { return m_grid; }
    Tarnix::TarnixToolButton *fitButton() const { return m_fit; }
    QLabel *spacingLabel() const { return m_spacingLabel; }

protected:
    // The way from the model to the controls; edits go the other way through the connections made
    // in the constructor.
    void onValueChanged(int32_t id, const QVariant &value) override;
    void onFlagsChanged(int32_t id, AbstractPropertyModel::Flags flags) override;

private:
    void updateBackgroundCard();

    BackgroundElementModel *m_backgrounds;
    // Has to stay declared before the spin boxes, which are built from it in the initialiser list.
    std::shared_ptr<Tarnix::LengthStrategy> m_lengths;
    QLabel *m_backgroundLabel;
    QLabel *m_spacingLabel;
    QLabel *m_gridLabel;
    QLabel *m_sizeLabel;
    QLabel *m_unitsLabel;
    CardButton *m_clearCard;
    CardButton *m_backgroundCard;
    // The action now on the background card, kept to skip needless swaps and to remove it before
    // the next one. It comes from m_backgrounds and is null until the first updateBackgroundCard.
    QAction *m_backgroundAction = nullptr;
    Tarnix::TarnixToolButton *m_fit;
    Tarnix::LengthSpinBox *m_spacing;
    Tarnix::LengthSpinBox *m_height;
    SwitchControl *m_grid;
    QComboBox *m_unit;
    Tarnix::LengthSpinBox *m_width;
};

class CanvasPropertiesHelperPage : public HelperPage
{
    Q_OBJECT

public:
    // The canvas model gives the length strategy (its lengthStrategy) and
    // the fit-to-background action (its action 0).
    CanvasPropertiesHelperPage(QWidget *wizard, CanvasPropertyModel *canvas, BackgroundElementModel *backgrounds);

    void retranslateUi() override;

    ConfigureCanvasPropertyWidget *propertyWidget() const { return m_widget; }
    LumekTitleLabel *titleLabel() const { return m_title; }

private:
    LumekTitleLabel *m_title;
    // Assigned in the constructor body, not in the initialiser list, so it must not be used before
    // that point.
    ConfigureCanvasPropertyWidget *m_widget;
};
