#pragma once

#include "lx_objects/space_location.h"
#include "lx_objects/station_records.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QString>

#include <memory>

// A control panel placed in a space. Plain stations are only made by the
// registry; touch and physical stations derive from it.
class Station : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 451;
    static constexpr quint32 ARRAY_ID = 50;

    Station() = default;
    explicit Station(const StationModel &stationModel) : model(stationModel) {}

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    // Only the subclasses copy themselves.
    Station *clone() const override { return nullptr; }

    // A touch station for model classes below 100, a physical station for
    // 100 to 254, none for 255.
    static std::unique_ptr<Station> createFromModel(const StationModel &stationModel);

    static QString getDisplayName(quint32 stationId, bool withNumber, bool *unnamed = nullptr, quint32 dbId = 0);
    static QString contentTargetName(qint32 target);

    QString name() const { return identity.name(); }
    void setName(const QString &name) { identity.setName(name); }

    UserObjectId identity;
    SpaceLocation location;
    StationModel model;
    // Carried unchanged; nothing here interprets them.
    quint32 settingA = 0xFFFFFFFF;
    qint64 settingB = 0;
};

template <> struct Archive::ArrayOf<Station>
{
    static constexpr ArrayId value = Station::ARRAY_ID;
};
