/*
 * Declares three pages that read the controller's state through a watcher and leave the choice of
 * the next page to the wizard. The clock page reports its answer as an IncorrectClockAction held
 * in a QVariant, while the cloud page keeps its answer in the cloud facade.
 */
#pragma once

// The upload wizard's own pages: readiness of the controller, the clock
// warning and the cloud road's transfer option.

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include <QMetaType>

class HelperWidget;
class LumekCloudFacade;
class LumekSubtitleLabel;
class LumekTitleLabel;
class NodeWatcher;
class QLabel;
class QTimer;
class SwitchControl;
namespace Tarnix {
class AbstractPropertyModel;
}

enum IncorrectClockAction
{
    SetTheClock = 0,
    UploadAnyway = 1
};
// Lets the enum travel in a QVariant as a menu key and be read back with value().
Q_DECLARE_METATYPE(IncorrectClockAction)

class UploadProjectStartPage : public HelperPage
{
    Q_OBJECT

public:
    UploadProjectStartPage(HelperWidget *wizard, NodeWatcher *watcher, Tarnix::AbstractPropertyModel *controllerModel,
                           LumekCloudFacade *cloud);

    // The texts depend on the controller's state as well as the language, so one method sets them
    // for both.
    void retranslateUi() override { refresh(); }
    bool isComplete() const override;
    void refresh();

    LumekHeaderLabel *header() const { return m_header; }
    LumekSubtitleLabel *projectStateLabel() const { return m_state; }

private:
    NodeWatcher *m_watcher;
    // May be null; the project state text is then left unset.
    Tarnix::AbstractPropertyModel *m_controllerModel;
    // May be null; the site name is then empty.
    LumekCloudFacade *m_cloud;
    LumekHeaderLabel *m_header;
    LumekSubtitleLabel *m_state;
};

class IncorrectClockPage : public HelperMenuPage
{
    Q_OBJECT

public:
    IncorrectClockPage(HelperWidget *wizard, NodeWatcher *watcher);

    void retranslateUi() override;
    void refreshClockText();

protected:
    void showEvent(QShowEvent *event) override;

private:
    NodeWatcher *m_watcher;
    QTimer *m_timer;
};

class CloudUploadSettingsPage : public HelperPage
{
    Q_OBJECT

public:
    CloudUploadSettingsPage(HelperWidget *wizard, NodeWatcher *watcher, LumekCloudFacade *cloud);

    void retranslateUi() override;
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;

    SwitchControl *switchControl() const { return m_switch; }

private:
    NodeWatcher *m_watcher;
    LumekCloudFacade *m_cloud;
    LumekTitleLabel *m_title;
    QLabel *m_question;
    SwitchControl *m_switch;
};
