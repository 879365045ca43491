#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/page_set.h"
#include "lx_objects/station.h"

#include <QList>
#include <QPair>
#include <QUuid>

#include <map>

// A touch-panel station: pages, skins, screen orientation, access code and
// the welcome screen images.
class TouchStation : public Station
{
public:
    static constexpr quint32 TYPE_CODE = 454;

    TouchStation() = default;
    explicit TouchStation(const StationModel &stationModel) : Station(stationModel) {}

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    TouchStation *clone() const override { return cloneWithoutId(*this); }

    std::map<quint8, QString> pageNames() const { return m_pageNames; }
    // An empty name removes that page type's title; types not given keep theirs.
    void setPageNames(const std::map<quint8, QString> &names);

    QString welcomeZoneImagePath(quint8 zone) const;
    QUuid welcomeZoneImageId(quint8 zone) const;
    void setWelcomeZoneImagePath(quint8 zone, const QString &path);
    void setWelcomeZoneImageId(quint8 zone, const QUuid &id);
    const std::map<quint8, TouchStationEntry> &welcomeImages() const { return m_welcomeImages; }

    void setAccessCodeText(const QString &text);
    void setDefaultSkin(quint8 skin) { defaultSkin = skin; }
    void setWakeOnProximity(bool on) { wakeOnProximity = on; }
    void setAccessCodeRequired(bool required) { accessCodeRequired = required; }
    void setTheme(const QPair<QUuid, quint32> &value) { theme = value; }
    QString accessCodeText() const;

    QList<PageSet> pageSets;

private:
    std::map<quint8, QString> m_pageNames;

public:
    QPair<QUuid, quint32> theme{QUuid(), 0xFFFFFFFF};
    quint8 defaultSkin = 255;
    std::map<quint32, quint8> taggedSkins;
    bool landscape = true;
    // Carried unchanged; nothing here interprets them.
    quint32 settingC = 0xFFFFFFFF;
    quint8 settingD = 127;
    bool flagE = false;
    bool wakeOnProximity = false;
    bool accessCodeRequired = false;
    qint32 accessCode = 0;
    qint32 accessCodeDigits = 4;
    // The widest decimal form of an int32 code.
    static constexpr qint32 MAX_ACCESS_CODE_DIGITS = 10;

private:
    std::map<quint8, TouchStationEntry> m_welcomeImages;
};

// Touch stations share the stations' array; a typed read of another kind of
// station comes back empty.
template <> struct Archive::ArrayOf<TouchStation>
{
    static constexpr ArrayId value = Station::ARRAY_ID;
};
