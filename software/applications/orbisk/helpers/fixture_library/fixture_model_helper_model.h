#pragma once

// The fixture types a project offers, as the fixture library wizard edits
// them: the project's own types with the types chosen or dropped in the
// wizard, held apart from the project until the wizard commits them.

#include "lx_objects/fixture_model_key.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <map>
#include <variant>

class LumekAppEngine;

// A type of the fixture library (by key) or a custom type (by UUID): keys
// sort before UUIDs.
class FixtureTypeId
{
public:
    FixtureTypeId(const FixtureModelKey &key) : m_id(key) {}
    FixtureTypeId(const QUuid &uuid) : m_id(uuid) {}

    bool isKey() const { return m_id.index() == 0; }
    FixtureModelKey key() const { return isKey() ? std::get<0>(m_id) : FixtureModelKey(); }
    QUuid uuid() const { return isKey() ? QUuid() : std::get<1>(m_id); }
    // "fmk:top/middle/low" for a key, the braced UUID otherwise.
    QString toString() const;

    bool operator<(const FixtureTypeId &o) const;
    bool operator==(const FixtureTypeId &o) const { return m_id == o.m_id; }

private:
    std::variant<FixtureModelKey, QUuid> m_id;
};

class FixtureModelHelperModel : public QObject
{
    Q_OBJECT

public:
    enum Flag : quint32
    {
        Used = 1,
        Added = 2,
        Removed = 4
    };

    explicit FixtureModelHelperModel(LumekAppEngine *engine, QObject *parent = nullptr);

    void reloadFromProject();
    bool isSelected(const FixtureTypeId &id) const;
    bool isUsed(const FixtureTypeId &id) const;
    void setSelected(const FixtureTypeId &id, bool on);
    void deselectAllUnused();
    QList<FixtureTypeId> collectIds(quint32 mask) const;
    // The library keys among them: custom types are not committed.
    QList<FixtureModelKey> keys(quint32 mask) const;
    int selectedCount() const;
    int usedCount() const;
    QStringList unusedTypeNames() const;

    void loadFromSettings(QString path);
    void saveToSettings(QString path) const;

    const std::map<FixtureTypeId, quint32> &entries() const { return m_entries; }

signals:
    void changed();

private:
    LumekAppEngine *m_engine;
    std::map<FixtureTypeId, quint32> m_entries;
};
