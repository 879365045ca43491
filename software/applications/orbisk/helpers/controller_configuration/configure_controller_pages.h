#pragma once

// The settings pages of the controller configuration wizard: the menu, the
// clock and SNTP pages, storage and formatting, the watchdog and log level.

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include <QTimer>

class CardButton;
class ConfigureControllerHelperModel;
class HelperWidget;
class InformationPopupButton;
namespace Tarnix {
class IPAddressEdit;
}
using Tarnix::IPAddressEdit;
class LumekTitleLabel;
class NodeEditor;
class QComboBox;
class QLabel;
class SwitchControl;

class ConfigureControllerMenuPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureControllerMenuPage(HelperWidget *wizard, ConfigureControllerHelperModel *model);

    void retranslateUi() override;
    void entered() override;

    CardButton *card(int pageId) const;
    QLabel *explanation() const { return m_explanation; }
    // "Automatic", or the address and the mask's prefix length.
    static QString networkSummary(uint32_t flags, uint32_t address, uint32_t netmask);

signals:
    void activated(int pageId);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool isUsable() const;
    void applyEnableRule();
    void updateSummaries();
    void updateClock();

    ConfigureControllerHelperModel *m_model;
    LumekTitleLabel *m_title;
    QLabel *m_explanation;
    std::vector<std::pair<int, CardButton *>> m_cards;
    QTimer m_timer;
};

class ConfigureControllerClockPage : public HelperMenuPage
{
    Q_OBJECT

public:
    ConfigureControllerClockPage(HelperWidget *wizard, ConfigureControllerHelperModel *model);

    void retranslateUi() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateSntp();
    void updateTime();

    ConfigureControllerHelperModel *m_model;
    QTimer m_timer;
};

// The leave check that the SNTP and advanced pages share: Back and Cancel
// drop the edit copy, Finish sends it, Next is refused.
bool leaveNodeEditPage(NodeEditor *editor, HelperLeaveReason reason);

class ConfigureControllerSntpPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureControllerSntpPage(HelperWidget *wizard, NodeEditor *editor);

    void retranslateUi() override;
    void entered() override;
    bool isComplete() const override;
    bool canLeave(HelperLeaveReason reason) override;

    SwitchControl *switchControl() const { return m_switch; }
    IPAddressEdit *addressEdit() const { return m_address; }
    QComboBox *intervalBox() const { return m_interval; }

private:
    void showDependents(bool on);

    NodeEditor *m_editor;
    LumekTitleLabel *m_title;
    QLabel *m_question;
    SwitchControl *m_switch;
    QLabel *m_serverLabel;
    IPAddressEdit *m_address;
    QLabel *m_intervalLabel;
    QComboBox *m_interval;
};

class ConfigureControllerStoragePage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureControllerStoragePage(HelperWidget *wizard, ConfigureControllerHelperModel *model);

    void retranslateUi() override;
    void entered() override;

    QLabel *statusLabel() const { return m_status; }
    InformationPopupButton *informationButton() const { return m_information; }
    QLabel *capacityLabel() const { return m_capacity; }
    CardButton *formatCard() const { return m_format; }
    QWidget *statusRow() const { return m_statusRow; }

signals:
    void formatStarted();

private:
    void refresh();
    void askToFormat();

    ConfigureControllerHelperModel *m_model;
    LumekTitleLabel *m_title;
    QWidget *m_statusRow;
    QLabel *m_status;
    InformationPopupButton *m_information;
    QLabel *m_capacity;
    CardButton *m_format;
};

class ConfigureControllerAdvancedPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureControllerAdvancedPage(HelperWidget *wizard, NodeEditor *editor);

    void retranslateUi() override;
    void entered() override;
    bool isComplete() const override;
    bool canLeave(HelperLeaveReason reason) override;

    SwitchControl *switchControl() const { return m_switch; }
    QComboBox *logLevelBox() const { return m_logLevel; }

private:
    NodeEditor *m_editor;
    LumekTitleLabel *m_title;
    QLabel *m_question;
    InformationPopupButton *m_watchdogInfo;
    SwitchControl *m_switch;
    QLabel *m_logLabel;
    InformationPopupButton *m_logInfo;
    QComboBox *m_logLevel;
};
