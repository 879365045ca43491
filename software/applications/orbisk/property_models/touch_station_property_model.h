#pragma once

// The touch station wizard's edit buffer: the stations' settings read into
// cells, edited there, and written back as commands only on commit.

#include "orbisk/property_models/fixture_property_model.h"

#include "tarnix_core/util/bitvector.h"

#include <QUuid>

class LumekAppEngine;

class TouchStationPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property {
        ModelClass = 0,
        Theme = 1,
        ThemeVersion = 2,
        DefaultSkin = 3,
        WakeOnProximity = 6,
        AccessCodeRequired = 7,
        AccessCode = 8
    };

    struct Values
    {
        PropertyCell<quint8> modelClass;
        PropertyCell<QUuid> theme;
        PropertyCell<quint32> themeVersion;
        PropertyCell<quint8> defaultSkin;
        PropertyCell<bool> wakeOnProximity;
        PropertyCell<bool> accessCodeRequired;
        PropertyCell<QString> accessCode;
    };

    TouchStationPropertyModel(const bitvector &stations, LumekAppEngine *engine, QObject *parent = nullptr);
    ~TouchStationPropertyModel() override;

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    Flags flags(int32_t id) const override;
    std::vector<int32_t> properties() const override;

    void setStations(const bitvector &stations);
    QUuid themeOrDefault() const;
    bool commit();

    // A code the station can hold: one to nine decimal digits.
    static bool isStorableAccessCode(const QString &text);

private:
    Values gatherValues(const bitvector &stations) const;
    void reload();
    template <class T> bool setCell(PropertyCell<T> &cell, const T &value, int id);

    bitvector m_stations;
    Values m_values;
    LumekAppEngine *m_engine;
};
