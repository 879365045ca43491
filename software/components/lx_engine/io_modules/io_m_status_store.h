#pragma once

// Status texts that instances publish, collected per frame and announced to
// the application object at most once per refresh.

#include <QEvent>
#include <QString>

#include <cstdint>
#include <map>
#include <mutex>

using IoMStatusMap = std::map<int32_t, std::map<QString, QString>>;

class IoMStatusChangedEvent : public QEvent
{
public:
    explicit IoMStatusChangedEvent(IoMStatusMap changed)
        : QEvent(registeredType()), changes(std::move(changed)), instanceCount(int(changes.size()))
    {}
    static QEvent::Type registeredType();

    const IoMStatusMap changes;
    const int instanceCount;
};

class IoMStatusStore
{
public:
    void set(int32_t instanceId, const QString &key, const QString &value);
    // Posts the pending changes, then counts them as announced.
    void flush();

    IoMStatusMap pending() const;
    IoMStatusMap current() const;

private:
    IoMStatusMap m_pending;
    IoMStatusMap m_current;
    mutable std::mutex m_lock;
};
