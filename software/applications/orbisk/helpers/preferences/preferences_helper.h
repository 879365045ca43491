/*
 * Three layers, each holding the next: the wizard adds one page, the page shows a title above the
 * property widget, and the property widget connects its editors to the preferences model.
 */
#pragma once

// The one-page wizard of the user's preferences: theme, default fade time
// of new scenes and beta release notices, each stored as soon as it changes.

#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

class LumekAppEngine;
class LumekTitleLabel;
class QComboBox;
class QLabel;
class SwitchControl;
namespace Tarnix {
class NaturalTimeEditWidget;
}

class PreferencesHelper : public HelperWidget
{
    Q_OBJECT
public:
    explicit PreferencesHelper(LumekAppEngine *engine, QWidget *parent = nullptr);

    void retranslateUi() override;
    QString finishButtonText() const override;
};

// Its controls are created and laid out in the constructor, and it works with a null engine, in
// which case no model is set.
class PreferencesPropertyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit PreferencesPropertyWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    void retranslateUi() override;

    QComboBox *themeCombo() const { return m_theme; }
    Tarnix::NaturalTimeEditWidget *fadeEdit() const { return m_fade; }
    SwitchControl *betaSwitch() const { return m_beta; }
    QLabel *betaLabel() const { return m_betaLabel; }

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    void onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags) override;

private:
    // Declaration order is also the order of construction, which Qt uses for the default tab
    // order. Moving a field can therefore change how Tab walks through the editors.
    QLabel *m_fadeLabel;
    QLabel *m_betaLabel;
    QLabel *m_themeLabel;
    Tarnix::NaturalTimeEditWidget *m_fade;
    SwitchControl *m_beta;
    QComboBox *m_theme;
};

class PreferencesPage : public HelperPage
{
    Q_OBJECT
public:
    PreferencesPage(HelperWidget *wizard, LumekAppEngine *engine);

    void retranslateUi() override;
    PreferencesPropertyWidget *propertyWidget() const { return m_widget; }

private:
    // Both are created with the page as parent, so Qt deletes them with it and no destructor is
    // needed.
    LumekTitleLabel *m_title;
    PreferencesPropertyWidget *m_widget;
};
