#pragma once

#include <QListView>
#include <QWidget>

class DeviceItemDelegate;
class IdChangeSet;
class LumekAppEngine;
class NetworkSelectionModelBridge;
class SpaceChildSortModel;

// The project's devices as a row of tiles: hovering a station's tile marks
// the station on the plan, a right click opens the device's menu.
class NetworkItemView : public QListView
{
    Q_OBJECT
public:
    explicit NetworkItemView(LumekAppEngine *engine, QWidget *parent = nullptr);

private:
    void onEntered(const QModelIndex &index);
    void onContextMenu(const QPoint &pos);

    LumekAppEngine *m_engine;
};

// The Network tab of the context panel: the controller first, then the
// stations, and their selection kept in step with the application's.
class SystemContextWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SystemContextWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~SystemContextWidget() override;

    void selectionAboutToChange(const IdChangeSet &deselected, const IdChangeSet &selected);

    NetworkItemView *view() const { return m_view; }
    SpaceChildSortModel *sortModel() const { return m_sortModel; }
    NetworkSelectionModelBridge *selectionBridge() const { return m_bridge; }
    DeviceItemDelegate *delegate() const { return m_delegate; }

protected:
    bool event(QEvent *event) override;

private:
    SpaceChildSortModel *m_sortModel;
    NetworkItemView *m_view;
    NetworkSelectionModelBridge *m_bridge = nullptr;
    DeviceItemDelegate *m_delegate = nullptr;
};
