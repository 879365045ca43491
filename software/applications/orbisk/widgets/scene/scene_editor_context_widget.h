#pragma once

// The context area while a scene is edited: a tool bar and a page, both
// chosen by the kind of the edited scene.

#include <QWidget>

class LumekAppEngine;
class QStackedWidget;
class QToolBar;
class QWidgetAction;
class StaticSceneContextWidget;

class SceneEditorContextWidget : public QWidget
{
    Q_OBJECT
public:
    enum Page { EmptyPage = 0, StaticScenePage = 1, TimelinePage = 2 };

    explicit SceneEditorContextWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~SceneEditorContextWidget() override;

    QToolBar *toolBar() const { return m_toolBar; }
    StaticSceneContextWidget *staticScenePage() const { return m_staticPage; }
    // The timeline panel's place; the panel, once there, is its only child.
    QWidget *timelinePage() const { return m_timelinePage; }
    void setTimelinePanel(QWidget *panel);
    int currentPage() const;

    void refresh();

private:
    LumekAppEngine *m_engine;
    QToolBar *m_toolBar;
    QStackedWidget *m_stack;
    StaticSceneContextWidget *m_staticPage;
    QWidget *m_timelinePage;
    // One spacer, added and taken again with the timeline tools.
    QWidgetAction *m_spacer;
};
