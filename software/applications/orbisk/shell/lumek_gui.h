#pragma once

#include "tarnix_widgets/translatable_widget.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class IdChangeSet;
class LandingWidget;
class LumekApp;
class LumekAppEngine;
class LumekProgressOverlayWidget;
class Browser;
class ContextWidget;
class LumekPlanView;
class PainterWidget;
class PropertiesWidget;
class StateToolBar;
class WalkthroughOverlay;
namespace Tarnix {
class PlanView;
}
using Tarnix::PlanView;
class PopoverWidgetAction;
class PlanItemVisibilityMaskAction;
class LumekPopoverWidgetDelegate;
class ProgressHandler;
class QAction;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;

// The one top-level window: a landing page while no project is open and the
// project page with the plan, the browser, the properties and the tools. It
// owns the window's actions and the main menu, keeps the title in step with
// the project file and follows the editing modes.
class LumekGui : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    LumekGui(LumekApp *app, LumekAppEngine *engine);
    ~LumekGui() override;

    // The window for the window's whole life; null before and after.
    static LumekGui *mainWindow();

    void buildLayout();
    // The project page and its panels, made on first need.
    void ensureProjectPage();
    void showProjectPage();
    void showLandingPage();
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    // The walkthrough overlay's part of the application's event filter.
    bool filterWalkthroughEvent(QObject *receiver, QEvent *event);
    // Reports on the progress overlay.
    std::unique_ptr<ProgressHandler> createProgressHandler();
    void setProjectModified(bool modified);

    void retranslateUi() override;
    void applyTheme();
    void toggleTheme();
    void showAbout();
    void onPreferenceChanged(int id, const QVariant &value);
    void setPaintingActionsEnabled(bool enabled);
    void updateWindowTitle();

    QStackedWidget *stack() const { return m_stack; }
    QWidget *landingPage() const { return m_landingPage; }
    QWidget *projectPage() const { return m_projectPage; }
    QMenu *mainMenu() const { return m_mainMenu; }
    QToolBar *landingToolBar() const { return m_landingToolBar; }
    QToolBar *projectToolBar() const { return m_projectToolBar; }
    QAction *themeAction() const { return m_themeAction; }
    QAction *styleHelperAction() const { return m_styleHelperAction; }
    QAction *downloadProjectAction() const { return m_downloadProjectAction; }
    QAction *saveForControllerAction() const { return m_saveForControllerAction; }
    QAction *filterAction() const;
    PopoverWidgetAction *painterAction() const { return withProjectPage()->m_addAction; }
    Browser *browser() const;
    QWidget *propertiesPanel() const { return withProjectPage()->m_propertiesPanel; }
    PropertiesWidget *propertiesWidget() const { return withProjectPage()->m_propertiesWidget; }
    ContextWidget *contextWidget() const;
    StateToolBar *stateToolBar() const { return withProjectPage()->m_stateToolBar; }
    WalkthroughOverlay *walkthroughOverlay() const;
    PainterWidget *painterWidget() const { return withProjectPage()->m_painterWidget.get(); }
    LumekProgressOverlayWidget *progressOverlay() const { return m_progressOverlay; }
    QSplitter *browserSplitter() const { return withProjectPage()->m_browserSplitter; }
    LumekPlanView *planView() const { return withProjectPage()->m_planView; }
    QSplitter *contextSplitter() const { return withProjectPage()->m_contextSplitter; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // This window with its project page made: the panels' accessors are
    // const, the making is not.
    LumekGui *withProjectPage() const
    {
        auto *self = const_cast<LumekGui *>(this);
        self->ensureProjectPage();
        return self;
    }
    void showPage(QWidget *page);
    void fitToScreen(const QSize &before);
    void createActions();
    void connectModeStates();
    void createPainterWidget();
    void createProjectToolBar();
    QToolButton *createMenuButton(QToolBar *toolBar);
    void updateThemeActionText();
    void closePainterPopovers();

    QStackedWidget *m_stack = nullptr;
    QWidget *m_landingPage = nullptr;
    QWidget *m_projectPage = nullptr;
    LumekProgressOverlayWidget *m_progressOverlay = nullptr;
    QAction *m_styleHelperAction = nullptr;
    QAction *m_themeAction = nullptr;
    QAction *m_downloadProjectAction = nullptr;
    QAction *m_saveForControllerAction = nullptr;
    PlanItemVisibilityMaskAction *m_filterAction = nullptr;
    std::unique_ptr<LumekPopoverWidgetDelegate> m_popoverDelegate;
    PopoverWidgetAction *m_addAction = nullptr;
    // What the last disabling turned off; only those come back on, so an
    // action that was off before a mode stays off after it.
    std::vector<QPointer<QAction>> m_paintingActionsOff;
    QMenu *m_mainMenu = nullptr;
    QToolBar *m_landingToolBar = nullptr;
    QToolBar *m_projectToolBar = nullptr;
    ContextWidget *m_contextWidget = nullptr;
    StateToolBar *m_stateToolBar = nullptr;
    LumekPlanView *m_planView = nullptr;
    Browser *m_browser = nullptr;
    PropertiesWidget *m_propertiesWidget = nullptr;
    QWidget *m_propertiesPanel = nullptr;
    // Guarded: the application filters events while the window's children go.
    QPointer<WalkthroughOverlay> m_walkthroughOverlay;
    std::unique_ptr<PainterWidget> m_painterWidget;
    QSplitter *m_browserSplitter = nullptr;
    QSplitter *m_contextSplitter = nullptr;
    LumekApp *m_app;
    LumekAppEngine *m_engine;
};
