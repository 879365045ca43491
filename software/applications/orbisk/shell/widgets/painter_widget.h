#pragma once

#include "lx_engine/appengine/gui_features_manager.h"

#include "tarnix_widgets/translatable_widget.h"

#include <QWidget>

class CardButton;
class FixtureLibraryWidget;
class LumekAppEngine;
class QAction;
class StationLibraryWidget;


namespace Tarnix {
class ShrinkWrappedStackedWidget;
}

// What the "Add..." popover holds: five card buttons for fixtures,
// stations, scenes, spaces and media; three open a library page with a Back
// button, the space button starts the space painter and the media button
// imports files.
class PainterWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public GuiFeatureListener
{
    Q_OBJECT
public:
    PainterWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~PainterWidget() override;

    enum Page { ButtonsPage, FixtureLibraryPage, StationLibraryPage, SceneLibraryPage };
    enum ActionId { FixturesAction, StationsAction, ScenesAction, SpaceAction, MediaAction, BackAction, ActionCount };

    QAction *action(ActionId id) const { return m_actions[id]; }
    CardButton *button(ActionId id) const { return m_buttons[id]; }
    Page currentPage() const;
    Tarnix::ShrinkWrappedStackedWidget *stack() const { return m_stack; }
    // The filter of the media import's dialog.
    static QString mediaFilter();

    void showButtonsPage();
    void scrollLibrariesToTop();
    void retranslateUi() override;
    void updateIcons();
    void featuresChanged() override;
    void importMedia();

protected:
    bool event(QEvent *event) override;

private:
    // A library's own widget, or a placeholder of its name while it has none.
    QWidget *libraryPage(const QString &libraryName, const QString &libraryClass, bool withHelper,
                         QWidget *library = nullptr);
    void onContextChanged(int context);

    LumekAppEngine *m_engine;
    Tarnix::ShrinkWrappedStackedWidget *m_stack;
    QAction *m_actions[ActionCount] = {};
    CardButton *m_buttons[ActionCount] = {};
    FixtureLibraryWidget *m_fixtureLibrary = nullptr;
    StationLibraryWidget *m_stationLibrary = nullptr;
};
