#pragma once

// The tasks a chosen node needs before a project can use it: its security
// initialised, its network settings matching this computer's network and its
// firmware matching this application. A task is done once it is the one the
// wizard carries out and the node's next report no longer asks for it.

#include "hardware/controller_network/node_watcher.h"

#include <QObject>

enum NodeConfigurationTask
{
    InitialiseSecurity = 1,
    ConfigureNetwork = 2,
    UpdateFirmware = 4,
};

class NodeConfigurationChecklist : public QObject
{
    Q_OBJECT

public:
    explicit NodeConfigurationChecklist(NodeWatcher *watcher);

    NodeWatcher *watcher() const { return m_watcher; }

    int neededTasks() const;
    // Security before network before firmware; 0 when nothing is left.
    int nextTask() const;
    bool isSatisfied() const;

    int required() const { return m_required; }
    int pending() const { return m_pending; }
    int current() const { return m_current; }
    void setCurrent(int task) { m_current = task; }

signals:
    void stateChanged();

private slots:
    void onNodeKeyChanged();
    void onNodeChanged();

private:
    NodeWatcher *m_watcher;
    int m_required = 0;
    int m_pending = 0;
    int m_current = 0;
};
