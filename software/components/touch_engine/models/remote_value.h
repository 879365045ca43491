#pragma once

#include <QColor>
#include <QObject>
#include <QTimer>

#include <cmath>

namespace Touch {

// Carries the change signal of every remote value: templates cannot.
class ValueChangeEmitter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void valueChanged();
};

namespace Detail {
inline bool differs(double a, double b) { return a != b || std::isnan(a) || std::isnan(b); }
inline bool differs(const QColor &a, const QColor &b) { return a != b; }
} // namespace Detail

// A value the user changes here and the controller applies: the user's
// change shows at once, a report that arrives while it is on its way does
// not undo it, and an unconfirmed change gives way to the last report after
// a second.
template <class T> class RemoteValue : public ValueChangeEmitter
{
public:
    static constexpr int CONFIRMATION_MS = 1000;

    explicit RemoteValue(const T &initial) : m_local(initial), m_remote(initial)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(CONFIRMATION_MS);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { onTimeout(); });
    }

    const T &localValue() const { return m_local; }
    const T &remoteValue() const { return m_remote; }
    bool awaitingConfirmation() const { return m_timer.isActive(); }

    void setLocal(const T &value)
    {
        if (!Detail::differs(value, m_local))
            return;
        m_local = value;
        emit valueChanged();
        m_timer.start();
    }

    void setRemote(const T &value)
    {
        m_remote = value;
        if (m_timer.isActive() || !Detail::differs(m_remote, m_local))
            return;
        m_local = m_remote;
        emit valueChanged();
    }

    // Whether the shown value is the user's, still to be sent.
    bool isLocalChange() const { return Detail::differs(m_local, m_remote); }

private:
    void onTimeout()
    {
        if (!Detail::differs(m_remote, m_local))
            return;
        m_local = m_remote;
        emit valueChanged();
    }

    T m_local;
    T m_remote;
    QTimer m_timer;
};

} // namespace Touch
