#pragma once

#include "tarnix_widgets/translatable_widget.h"

#include <QWidget>

class IdChangeSet;
class LumekAppEngine;
class LumekTabWidget;
class QAction;
class QLabel;
class QStackedWidget;
class SimulatedAbsoluteTimeWidget;

// The four working contexts as tabs (Home, Patch, Control, Network), with
// the simulation and live-output controls and the simulated clock in the
// tab bar. The chosen tab and the editing context follow each other. The
// tabs' pages are made together when first needed: shown, asked for, or
// told of a selection; a start without a project needs none of them.
class SelectionContextWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    SelectionContextWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    enum Tab
    {
        HomeTab,
        PatchTab,
        ControlTab,
        NetworkTab,
        TabCount
    };

    LumekTabWidget *tabWidget() const { return m_tabs; }
    // The tab's page, made now with the others when they were not yet.
    QWidget *page(Tab tab);
    void makePages();
    bool pagesMade() const { return m_pagesMade; }
    SimulatedAbsoluteTimeWidget *simulatedClock() const { return m_clock; }
    bool isSimulatedClockVisible() const;
    void showContextTab();
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void retranslateUi() override;
    void setSimulatedClockVisible(bool visible);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onTabChanged(int index);

    LumekAppEngine *m_engine;
    LumekTabWidget *m_tabs;
    QWidget *m_pages[TabCount] = {};
    bool m_pagesMade = false;
    QAction *m_clockSeparator = nullptr;
    QAction *m_clockAction = nullptr;
    SimulatedAbsoluteTimeWidget *m_clock = nullptr;
};

// The panel below the canvas: the selection context in the ordinary modes,
// an editor's own panel while the fixture order or a scene is edited, and
// an empty page while an array is painted or a sampler edited.
class ContextWidget : public QWidget
{
    Q_OBJECT
public:
    ContextWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    enum Page
    {
        EmptyPage,
        SelectionContextPage,
        FixtureOrderEditorPage,
        SceneEditorPage
    };

    void showCurrentContextTab();
    void resetPatchView();
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    SelectionContextWidget *selectionContext() const { return m_selectionContext; }
    QStackedWidget *stack() const { return m_stack; }
    Page currentPage() const;

private:
    LumekAppEngine *m_engine;
    SelectionContextWidget *m_selectionContext;
    QStackedWidget *m_stack;
};
