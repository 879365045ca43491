/*
 * Declares the model, pages and hosting widget for editing one node. The model holds a NodeEditor
 * and a RemoteDeviceEditor by value and hands out pointers to them: the start page takes the first
 * kind of editor, the display page the second, and the menu page the whole model. The pages have
 * no editing state in common except through those objects, so the model has to outlive any page
 * that uses its editors. The menu page reports a choice through pageSelected, and
 * ConfigureStationHelper names the pages by the ids in its Page enum.
 */
#pragma once

// Changes the device settings of one touch station on the network: its
// network configuration and its display. Waits until the station can be
// reached, then offers both from a menu; each Commit goes to the station.

#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_watcher.h"

#include <QObject>

#include <memory>

class CardButton;
class FutureVariant;
class LumekAppEngine;
class LumekHeaderLabel;
class LumekSegmentedControl;
class LumekTitleLabel;
class QLabel;
class QSlider;
class QSpinBox;
class WaitForPredicatePage;

class ConfigureStationHelperModel : public QObject
{
    Q_OBJECT
public:
    ConfigureStationHelperModel(NodeController *controller, const NodeKey &key, QObject *parent = nullptr);

    // Both accessors return the address of a member. The pointer is valid as long as the model
    // lives and must not be deleted by the caller.
    NodeEditor *nodeEditor() { return &m_node; }
    RemoteDeviceEditor *deviceEditor() { return &m_device; }

private:
    NodeEditor m_node;
    RemoteDeviceEditor m_device;
};

// Keeps the editor as a raw pointer and declares no destructor that would delete it. The editor
// must stay alive while the page is in use.
class ConfigureStationStartPage : public HelperPage
{
    Q_OBJECT
public:
    ConfigureStationStartPage(QWidget *wizard, NodeEditor *editor);

    void retranslateUi() override;
    bool isComplete() const override;
    LumekHeaderLabel *header() const { return m_header; }

private:
    NodeEditor *m_editor;
    LumekHeaderLabel *m_header;
};

class ConfigureStationMenuPage : public HelperPage
{
    Q_OBJECT
public:
    ConfigureStationMenuPage(QWidget *wizard, ConfigureStationHelperModel *model);

    void retranslateUi() override;
    void entered() override;
    void updateStatus();
    void updateDescriptions();

    CardButton *networkCard() const { return m_network; }
    CardButton *displayCard() const { return m_display; }
    QLabel *statusLabel() const { return m_status; }

    // "Invalid settings", or the orientation and the normal brightness in percent.
    static QString displaySummary(const RemoteDeviceSettings &settings);

signals:
    void pageSelected(int page);

private:
    void refresh();

    ConfigureStationHelperModel *m_model;
    LumekTitleLabel *m_title;
    CardButton *m_network;
    QLabel *m_status;
    CardButton *m_display;
};

class ConfigureStationDisplayPage : public HelperPage
{
    Q_OBJECT
public:
    ConfigureStationDisplayPage(QWidget *wizard, RemoteDeviceEditor *editor);
    // Defined out of line because FutureVariant is only forward declared here. The unique_ptr
    // needs the complete type to delete it.
    ~ConfigureStationDisplayPage() override;

    void retranslateUi() override;
    void entered() override;
    bool isComplete() const override;
    bool canLeave(HelperLeaveReason reason) override;

    LumekSegmentedControl *orientation() const { return m_orientation; }
    QSlider *normalBrightness() const { return m_normal; }
    QSlider *inactiveBrightness() const { return m_inactive; }
    QSpinBox *inactiveTimeout() const { return m_inactiveTimeout; }
    QSpinBox *offTimeout() const { return m_offTimeout; }

protected:
    // Qt sends this event for any hide, including the hiding of a parent widget, so it can arrive
    // without canLeave() having been asked first.
    void hideEvent(QHideEvent *event) override;

private:
    void edited();

    RemoteDeviceEditor *m_editor;
    LumekTitleLabel *m_title;
    QLabel *m_orientationLabel;
    LumekSegmentedControl *m_orientation;
    QLabel *m_normalLabel;
    QSlider *m_normal;
    QLabel *m_inactiveTimeoutLabel;
    QSpinBox *m_inactiveTimeout;
    QLabel *m_inactiveLabel;
    QSlider *m_inactive;
    QLabel *m_offTimeoutLabel;
    QSpinBox *m_offTimeout;
    std::unique_ptr<FutureVariant> m_failure;
    bool m_loading = false;
};

class ConfigureStationHelper : public HelperWidget
{
    Q_OBJECT
public:
    // The values are written out, so moving an enumerator does not change its id. The base type is
    // HelperPageId, so a value converts to a page id without narrowing.
    enum Page : HelperPageId
    {
        StartPage = 0,
        MenuPage = 1,
        WaitPage = 2,
        DisplayPage = 3,
        NetworkPage = 4
    };

    ConfigureStationHelper(LumekAppEngine *engine, const NodeKey &station, QWidget *parent = nullptr);
    ~ConfigureStationHelper() override;

    void retranslateUi() override;
    QString finishButtonText() const override;
    bool start() override;
    bool finish() override;

    ConfigureStationHelperModel *model() const { return m_model; }
    ConfigureStationMenuPage *menuPage() const { return m_menu; }
    ConfigureStationDisplayPage *displayPage() const { return m_display; }
    WaitForPredicatePage *waitPage() const { return m_wait; }
    HelperPageId currentPageId() const;

private:
    void onNodeChanged();

    // No default here, so the constructor must set it. The page pointers below start as null, and
    // their accessors return null until a page has been assigned.
    ConfigureStationHelperModel *m_model;
    ConfigureStationStartPage *m_start = nullptr;
    ConfigureStationMenuPage *m_menu = nullptr;
    WaitForPredicatePage *m_wait = nullptr;
    ConfigureStationDisplayPage *m_display = nullptr;
};
