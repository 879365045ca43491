#pragma once

// The one-page wizard that sets how the project's controller reads its two
// general-purpose inputs. It edits the project, not the device: the values
// reach the controller with the next upload.

#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/controller.h"

#include "tarnix_widgets/translatable_widget.h"

#include <QWidget>

#include <array>

class FlavourDefinition;
class LumekAppEngine;
class LumekTitleLabel;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

// One input: its type and, for analog and digital inputs, the thresholds.
class ConfigureGpioInputWidget : public Tarnix::TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    ConfigureGpioInputWidget(int input, const FlavourDefinition *flavour, QWidget *parent = nullptr);

    // Tenths of a volt for the thresholds.
    GpioInputPort values() const;
    void setType(quint8 type);
    void setLow(quint8 tenths);
    void setHigh(quint8 tenths);

    void retranslateUi() override;

    QComboBox *typeBox() const { return m_type; }
    QDoubleSpinBox *lowBox() const { return m_low; }
    QDoubleSpinBox *highBox() const { return m_high; }

signals:
    void valuesChanged();

private:
    void applyVisibility();

    int m_input;
    const FlavourDefinition *m_flavour;
    QLabel *m_name;
    QComboBox *m_type;
    QLabel *m_lowLabel;
    QDoubleSpinBox *m_low;
    QLabel *m_highLabel;
    QDoubleSpinBox *m_high;
};

class ConfigureGpioInputsPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureGpioInputsPage(LumekAppEngine *engine, QWidget *wizard);

    void entered() override;
    bool isComplete() const override;
    bool canLeave(HelperLeaveReason reason) override;
    void retranslateUi() override;

    ConfigureGpioInputWidget *row(int index) const { return m_rows.at(size_t(index)); }

private:
    LumekAppEngine *m_engine;
    LumekTitleLabel *m_title;
    std::array<ConfigureGpioInputWidget *, 2> m_rows;
};

class ConfigureControllerGpioHelper : public HelperWidget
{
    Q_OBJECT

public:
    explicit ConfigureControllerGpioHelper(LumekAppEngine *engine, QWidget *parent = nullptr);

    void retranslateUi() override;

    ConfigureGpioInputsPage *page() const { return m_page; }

private:
    ConfigureGpioInputsPage *m_page;
};
