#include "hardware/controller_network/node_configuration_checklist.h"

NodeConfigurationChecklist::NodeConfigurationChecklist(NodeWatcher *watcher) : m_watcher(watcher)
{
    connect(watcher, &NodeWatcher::nodeKeyChanged, this, &NodeConfigurationChecklist::onNodeKeyChanged);
    connect(watcher, &NodeWatcher::nodeChanged, this, &NodeConfigurationChecklist::onNodeChanged);
}

int NodeConfigurationChecklist::neededTasks() const
{
    if (!m_watcher->hasDirectAddress())
        return 0;
    int tasks = 0;
    if (!m_watcher->isInitialised())
        tasks |= InitialiseSecurity;
    if (!m_watcher->sameNetwork())
        tasks |= ConfigureNetwork;
    if (!m_watcher->sameFirmware())
        tasks |= UpdateFirmware;
    return tasks;
}

int NodeConfigurationChecklist::nextTask() const
{
    const int open = m_pending & m_required;
    return open & -open;
}

bool NodeConfigurationChecklist::isSatisfied() const
{
    if (m_watcher->key().isEmpty())
        return true;
    if (m_watcher->hasDirectAddress() && neededTasks() == 0)
        return true;
    return m_watcher->hasCloudId();
}

void NodeConfigurationChecklist::onNodeKeyChanged()
{
    m_required = m_watcher->key().isEmpty() ? 0 : neededTasks();
    m_pending = m_required;
    m_current = 0;
    emit stateChanged();
}

void NodeConfigurationChecklist::onNodeChanged()
{
    if (m_watcher->isReachable() && !(neededTasks() & m_current))
        m_pending &= ~m_current;
    emit stateChanged();
}
