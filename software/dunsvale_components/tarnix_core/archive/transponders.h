#pragma once

#include "tarnix_core/archive/change_signals.h"

#include <QObject>

#include <functional>

namespace Archive {

// Turns the change signals of one array into a Qt signal and a callback.
// Receivers run on the committing thread (or, queued, on their own) and may
// read the database but not edit it.
class ArrayTransponder : public QObject, public Transponder
{
    Q_OBJECT

public:
    // dbId 0 binds to the database current now, for the transponder's life.
    explicit ArrayTransponder(ArrayId arrayId, uint32_t dbId = 0);
    ~ArrayTransponder() override;

    void deliver(const Transponder::Signal &signal) override;

    uint32_t dbId() const { return m_dbId; }
    ArrayId arrayId() const { return m_arrayId; }

    std::function<void(const ArrayChangeSignal &)> callback;

signals:
    void arrayChanged(const Archive::ArrayChangeSignal &signal);

private:
    uint32_t m_dbId;
    ArrayId m_arrayId;
};

// The same for the signals of one object.
class ObjectTransponder : public QObject, public Transponder
{
    Q_OBJECT

public:
    ObjectTransponder(ArrayId arrayId, ObjectId objectId, uint32_t dbId = 0);
    ~ObjectTransponder() override;

    void deliver(const Transponder::Signal &signal) override;

    uint32_t dbId() const { return m_dbId; }
    ArrayId arrayId() const { return m_arrayId; }
    ObjectId objectId() const { return m_objectId; }

    std::function<void(const ObjectChangeSignal &)> callback;

signals:
    void objectChanged(const Archive::ObjectChangeSignal &signal);

private:
    uint32_t m_dbId;
    ArrayId m_arrayId;
    ObjectId m_objectId;
};

} // namespace Archive
