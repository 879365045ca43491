#pragma once

// Shows the recent activity log of one controller, streamed live over its
// session, and clears it on the controller. Nothing in the project changes.

#include "orbisk/devices/controller_log_records.h"
#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_watcher.h"

#include <QObject>
#include <QTextDocument>
#include <QTimer>

class LumekAppEngine;
class LumekHeaderLabel;
class LumekTitleLabel;
class NodeController;
class NodeLoginPage;
class QAction;
class QPlainTextEdit;
class QToolBar;

class ControllerLogViewerHelperModel : public QObject
{
    Q_OBJECT

public:
    enum State
    {
        Idle = 0,
        Receiving = 1,
        Shown = 2,
        Stopped = 3
    };
    static constexpr int RenderDelayMs = 100;
    static constexpr int ReceivingAtMostMs = 1000;

    ControllerLogViewerHelperModel(NodeController *controller, const QString &serial, QObject *parent = nullptr);

    void receive(const NodeKey &key, const QByteArray &bytes);
    void render();
    void setStreaming(bool on);
    void clearLog();
    bool isEmpty() const { return m_document.isEmpty(); }
    void retranslate();
    void updateIcons();

    int state() const { return m_state; }
    NodeWatcher *watcher() { return &m_watcher; }
    QTextDocument *document() { return &m_document; }
    QAction *clearAction() const { return m_clear; }
    const ControllerLogBuffer &buffer() const { return m_buffer; }
    int renderCount() const { return m_renders; }

signals:
    void stateChanged();

private:
    void setState(int state);

    NodeController *m_controller;
    NodeWatcher m_watcher;
    int m_state = Idle;
    ControllerLogBuffer m_buffer;
    QTextDocument m_document;
    QTimer m_renderTimer;
    QTimer m_receivingTimer;
    QAction *m_clear;
    int m_renders = 0;
};

class ControllerLogViewerStartPage : public HelperPage
{
    Q_OBJECT

public:
    ControllerLogViewerStartPage(ControllerLogViewerHelperModel *model, QWidget *wizard);

    bool isComplete() const override;
    void retranslateUi() override;
    LumekHeaderLabel *header() const { return m_header; }

private:
    void updateTexts();

    ControllerLogViewerHelperModel *m_model;
    LumekHeaderLabel *m_header;
};

class ControllerLogViewerPage : public HelperPage
{
    Q_OBJECT

public:
    ControllerLogViewerPage(ControllerLogViewerHelperModel *model, QWidget *wizard);

    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;
    void retranslateUi() override;

    LumekTitleLabel *title() const { return m_title; }
    QToolBar *toolBar() const { return m_toolBar; }
    QPlainTextEdit *textEdit() const { return m_text; }

private:
    void updateTitle();
    void updateVisibility();

    ControllerLogViewerHelperModel *m_model;
    LumekTitleLabel *m_title;
    QToolBar *m_toolBar;
    QPlainTextEdit *m_text;
};

class ControllerLogViewerHelper : public HelperWidget
{
    Q_OBJECT

public:
    ControllerLogViewerHelper(LumekAppEngine *engine, const QString &serial, QWidget *parent = nullptr);
    ControllerLogViewerHelper(NodeController *controller, const QString &serial, QWidget *parent = nullptr);

    bool start() override;
    QString finishButtonText() const override;
    void retranslateUi() override;
    void updatePalette() override;

    ControllerLogViewerHelperModel *model() { return &m_model; }
    ControllerLogViewerStartPage *startPage() const { return m_start; }
    ControllerLogViewerPage *logPage() const { return m_log; }
    NodeLoginPage *loginPage() const { return m_login; }

private:
    void onNodeChanged();
    void askToClear();

    ControllerLogViewerHelperModel m_model;
    ControllerLogViewerStartPage *m_start;
    ControllerLogViewerPage *m_log;
    NodeLoginPage *m_login;
};
