#pragma once

// The plan object under the mouse, shared by the plan, the browsers and the
// patch view so that all of them highlight the same object.

#include "tarnix_core/archive/object_base.h"

#include <QObject>

class ItemUnderMouse : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 None = 0xFFFFFFFFu;

    void setFixture(Archive::ObjectId id) { track(2, id); }
    void setScene(Archive::ObjectId id) { track(48, id); }
    void setSpace(Archive::ObjectId id) { track(45, id); }
    void setStation(Archive::ObjectId id) { track(50, id); }
    void clear();

    Archive::ArrayId arrayId() const { return m_arrayId; }
    Archive::ObjectId objectId() const { return m_objectId; }
    Archive::ObjectId fixtureId() const { return tracked(2); }
    Archive::ObjectId sceneId() const { return tracked(48); }
    Archive::ObjectId spaceId() const { return tracked(45); }
    Archive::ObjectId stationId() const { return tracked(50); }

signals:
    // Plain integer types, so that queued connections and spies need no
    // registration.
    void changed(quint32 arrayId, quint32 objectId);

private:
    void track(Archive::ArrayId arrayId, Archive::ObjectId objectId);
    Archive::ObjectId tracked(Archive::ArrayId arrayId) const { return m_arrayId == arrayId ? m_objectId : None; }

    Archive::ArrayId m_arrayId = None;
    Archive::ObjectId m_objectId = None;
};
