#pragma once

// The "Patch" page: a tool bar of universe chooser, usage, highlight switch,
// discovery and output actions over the patch view of the shown universe.

#include "tarnix_core/archive/object_base.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QWidget>

class IdChangeSet;
class LumekAppEngine;
class PatchUniverseProxyModel;
class PatchUsageWidget;
class PatchView;
class QAbstractItemModel;
class QAction;
class QComboBox;
class QToolBar;

class PatchWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // The universe list is the engine's universe model, or the caller's.
    PatchWidget(LumekAppEngine *engine, QWidget *parent, QAbstractItemModel *universes = nullptr);
    ~PatchWidget() override;

    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void retranslateUi() override;

    PatchView *patchView() const { return m_view; }
    QComboBox *universeChooser() const { return m_chooser; }
    QAction *discoverAction() const { return m_discoverAction; }
    PatchUsageWidget *usageWidget() const { return m_usage; }
    QToolBar *toolBar() const { return m_toolBar; }

    static quint16 universeKind(Archive::ObjectId universe);
    void discoverFixtures();
    bool ensureControllerAssigned();

protected:
    void changeEvent(QEvent *event) override;

private:
    void onUniverseChanged(Archive::ObjectId universe);
    void updateDiscoverAction();

    LumekAppEngine *m_engine;
    QAction *m_discoverAction;
    PatchView *m_view = nullptr;
    PatchUniverseProxyModel *m_proxy = nullptr;
    QComboBox *m_chooser = nullptr;
    PatchUsageWidget *m_usage = nullptr;
    QToolBar *m_toolBar = nullptr;
};
