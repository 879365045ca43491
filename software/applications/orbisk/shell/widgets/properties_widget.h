#pragma once

#include "tarnix_widgets/translatable_widget.h"

#include <QLabel>
#include <QStackedWidget>
#include <QWidget>

#include <deque>
#include <map>

class LumekAppEngine;
class QToolBar;

// "Nothing is selected", greyed and centred.
class NoSelectionLabel : public TranslatableWidget<QLabel, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit NoSelectionLabel(QWidget *parent = nullptr);
    void retranslateUi() override;
};

// Wraps one editor: a tool bar above it and, for the scrolling kind, a
// vertical scroll area that stretches the editor to at least its height.
class PropertiesContainerWidget : public QWidget
{
    Q_OBJECT
public:
    enum Kind
    {
        Scrolling,
        Fixed
    };
    PropertiesContainerWidget(QWidget *editor, Kind kind, QWidget *parent = nullptr);
    QWidget *editor() const { return m_editor; }
    QToolBar *toolBar() const { return m_toolBar; }

private:
    QWidget *m_editor;
    QToolBar *m_toolBar;
};

// The pages of the properties panel: the no-selection label first, then one
// container per editor, and a history of pages for the editing modes.
class PropertiesStackedWidget : public QStackedWidget
{
    Q_OBJECT
public:
    explicit PropertiesStackedWidget(QWidget *parent = nullptr);

    NoSelectionLabel *noSelectionLabel() const { return m_noSelection; }
    void addEditor(QWidget *editor, PropertiesContainerWidget::Kind kind);
    // Empties the history, then shows the editor's container; an editor
    // without one changes nothing.
    void showEditor(QWidget *editor);
    // The mode pages: the page on show is kept and the editor shown; leaving
    // shows the kept page again, the no-selection label when none is kept.
    void pushEditor(QWidget *editor);
    void popPage();
    void showNoSelection() { setCurrentWidget(m_noSelection); }
    QWidget *currentEditor() const;
    const std::deque<QWidget *> &history() const { return m_history; }

private:
    NoSelectionLabel *m_noSelection;
    std::map<const QWidget *, PropertiesContainerWidget *> m_containers;
    std::deque<QWidget *> m_history;
};

// The fixed-width column that shows the editor for the context, the
// selection and the editing mode.
class PropertiesWidget : public QWidget
{
    Q_OBJECT
public:
    PropertiesWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    // The editors, in the order of the panel's table of pages.
    enum Editor
    {
        ArrayCreation,
        ControllerProperties,
        FixtureOrder,
        FixtureProperties,
        FixtureSamplerProperties,
        MediaClipProperties,
        SceneEditorProperties,
        SceneProperties,
        SpaceProperties,
        StationProperties,
        TimelineElementPainter,
        EditorCount
    };
    static constexpr int PanelWidth = 300;

    void updatePage();
    PropertiesStackedWidget *stack() const { return m_stack; }
    // The editor's page, made now when it was not yet.
    QWidget *editor(Editor which);
    // The class name of the editor on show; empty for the no-selection label.
    QString currentEditorName() const;

private:
    // The page of an editor, or none while its package is still to come.
    static QWidget *createEditor(Editor which, LumekAppEngine *engine);

    LumekAppEngine *m_engine;
    PropertiesStackedWidget *m_stack;
    QWidget *m_editors[EditorCount] = {};
};
