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
// tab bar. The chosen tab and the editing context follow each other.
class SelectionContextWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    SelectionContextWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    enum Tab { HomeTab, PatchTab, ControlTab, NetworkTab, TabCount };

    LumekTabWidget *tabWidget() const { return m_tabs; }
    QWidget *page(Tab tab) const { return m_pages[tab]; }
    SimulatedAbsoluteTimeWidget *simulatedClock() const { return m_clock; }
    bool isSimulatedClockVisible() const;
    void showContextTab();
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void retranslateUi() override;
    void setSimulatedClockVisible(bool visible);

private:
    void onTabChanged(int index);

    LumekAppEngine *m_engine;
    LumekTabWidget *m_tabs;
    QWidget *m_pages[TabCount] = {};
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

    enum Page { EmptyPage, SelectionContextPage, FixtureOrderEditorPage, SceneEditorPage };

    void showCurrentContextTab();
    void resetPatchView();
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    SelectionContextWidget *selectionContext() const { return m_selectionContext; }
    QStackedWidget *stack() const { return m_stack; }
    Page currentPage() const;
    // The page, made now when it was not yet: an editor's panel is made when
    // its mode is first entered.
    QWidget *page(Page which);

private:
    LumekAppEngine *m_engine;
    SelectionContextWidget *m_selectionContext;
    QStackedWidget *m_stack;
    bool m_made[SceneEditorPage + 1] = {true, true, false, false};
};
