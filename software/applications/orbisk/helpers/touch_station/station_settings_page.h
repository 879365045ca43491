/*
 * Declares the page and its two halves, which are independent of each other: one is bound to the
 * station property model, the other to the page coordinator. Only the code half affects
 * isComplete().
 */
#pragma once

// The touch station wizard's last step: whether the station asks for an
// unlock code when it wakes, the code, and the page it shows by default.

#include "orbisk/widgets/util/helper/helper_page.h"

#include "lx_objects/station_records.h"

#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

class LumekTitleLabel;
class PageModelCoordinator;
class PasswordWidget;
class QComboBox;
class QLabel;
class SwitchControl;
class TouchStationPropertyModel;

class StationSettingsWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit StationSettingsWidget(QWidget *parent = nullptr);

    void retranslateUi() override;
    // Valid while the code field is hidden, or holds 4 to 8 digits.
    bool isAccessCodeValid() const;

    SwitchControl *requiredSwitch() const { return m_switch; }
    PasswordWidget *accessCodeField() const { return m_code; }
    QWidget *accessCodeContainer() const { return m_container; }
    QLabel *errorLabel() const { return m_error; }

signals:
    // Sent when the switch toggles or the code's text changes, after the error label has been
    // updated.
    void accessCodeEdited();

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    void onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags) override;
    void changeEvent(QEvent *event) override;

private:
    void updateError();
    void applyErrorColour();

    QLabel *m_question;
    SwitchControl *m_switch;
    // Holds the code field, its label and the error. Its hidden state also means that no code is
    // needed, so hiding it makes the widget valid.
    QWidget *m_container;
    QLabel *m_codeLabel;
    QLabel *m_error;
    PasswordWidget *m_code;
};

class SelectDefaultPageWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit SelectDefaultPageWidget(PageModelCoordinator *coordinator, QWidget *parent = nullptr);

    // Has to run before the page box has entries, and again after project pages or spaces change.
    void refresh();
    void retranslateUi() override;

    QComboBox *pageBox() const { return m_pages; }
    QComboBox *kindBox() const { return m_kinds; }

private:
    void nameEntries();
    // Reads the choice back from the edited page set, and may reset and apply it when the page is
    // gone.
    void selectCurrent();
    void onPageChosen(int row);
    void onKindChosen(int row);

    PageModelCoordinator *m_coordinator;
    QLabel *m_label;
    // After refresh() row 0 is the theme's default page, which is also the fallback when no other
    // row matches.
    QComboBox *m_pages;
    // Shown only while the default page belongs to a space, and then lists that space's kinds.
    QComboBox *m_kinds;
};

class StationSettingsPage : public HelperPage
{
    Q_OBJECT
public:
    StationSettingsPage(QWidget *wizard, TouchStationPropertyModel *stations, PageModelCoordinator *coordinator);

    void retranslateUi() override;
    // Depends on the access code alone; the default page plays no part in it.
    bool isComplete() const override;
    void entered() override;

    StationSettingsWidget *settings() const { return m_settings; }
    SelectDefaultPageWidget *defaultPage() const { return m_defaultPage; }

private:
    TouchStationPropertyModel *m_stations;
    LumekTitleLabel *m_title;
    StationSettingsWidget *m_settings;
    SelectDefaultPageWidget *m_defaultPage;
};
