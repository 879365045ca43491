#include "lx_engine/io_modules/io_m_status_store.h"

#include <QCoreApplication>

QEvent::Type IoMStatusChangedEvent::registeredType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void IoMStatusStore::set(int32_t instanceId, const QString &key, const QString &value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    QString announced;
    const auto instance = m_current.find(instanceId);
    if (instance != m_current.end()) {
        const auto entry = instance->second.find(key);
        if (entry != instance->second.end())
            announced = entry->second;
    }
    if (announced == value) {
        const auto pending = m_pending.find(instanceId);
        if (pending != m_pending.end()) {
            pending->second.erase(key);
            if (pending->second.empty())
                m_pending.erase(pending);
        }
        return;
    }
    m_pending[instanceId][key] = value;
}

void IoMStatusStore::flush()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pending.empty())
        return;
    if (QCoreApplication *application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new IoMStatusChangedEvent(m_pending),
                                    Qt::NormalEventPriority);
    for (const auto &[instance, values] : m_pending)
        for (const auto &[key, value] : values)
            m_current[instance][key] = value;
    m_pending.clear();
}

IoMStatusMap IoMStatusStore::pending() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pending;
}

IoMStatusMap IoMStatusStore::current() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_current;
}
