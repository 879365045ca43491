#pragma once

#include "orbisk/appengine/array_changes.h"
#include "orbisk/models/object_model_services.h"

#include "tarnix_core/models/archive_object_model.h"

#include "lx_objects/integrations/integration_property_key.h"

#include <QIcon>

#include <functional>
#include <map>

class Fixture;
class FixtureModel;
class IntegrationBinding;
class MediaClip;
class Scene;
class Space;
class Station;

// The browser's flat lists of one archive array each: rows in the order the
// objects arrived (ascending ids at reload, later ones appended), renamed in
// place through one undoable command, kept current by the engine's change
// handlers. Views sort and filter them through proxies.
class LumekObjectListModel : public ArchiveObjectModel
{
    Q_OBJECT
public:
    LumekObjectListModel(Archive::ArrayId arrayId, ObjectModelServices *services, QObject *parent = nullptr);

    Archive::ArrayId arrayId() const { return m_arrayId; }

    // Appends every committed object of the array, ascending by id.
    void reload();
    void clear() { clearEntries(); }
    // One commit of the array: changed rows renamed and signalled, removed
    // rows taken out in runs, added objects appended in one insertion.
    template <class T> void applyChanges(const ArrayChanges<T> &changes);
    // One dataChanged of the whole column for that role.
    void refreshRole(int role);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

protected:
    virtual QString nameOf(Archive::ObjectId id, const Archive::ObjectBase &object) const = 0;
    // Whether the object is of the class the list shows.
    virtual bool accepts(const Archive::ObjectBase &object) const = 0;
    virtual Qt::ItemFlags addedFlags(const Entry &entry) const;
    // Pushes the rename command; false when refused or not renamable.
    virtual bool rename(const Entry &entry, const QString &text);
    virtual void changed(const Archive::ObjectBase &older, const Archive::ObjectBase &newer);

    const Entry *entryOf(const QModelIndex &index) const;
    template <class T> const T *objectOf(const QModelIndex &index) const
    {
        const Entry *entry = entryOf(index);
        return entry ? dynamic_cast<const T *>(entry->object.get()) : nullptr;
    }
    // The space colour and order roles of an object in that space.
    QVariant spaceRole(Archive::ObjectId space, int role) const;
    QVariant underMouse(Archive::ObjectId id) const;

    Archive::ArrayId m_arrayId;
    ObjectModelServices *m_services;
};

template <class T> void LumekObjectListModel::applyChanges(const ArrayChanges<T> &changes)
{
    for (const auto &pair : changes.modified) {
        const Archive::ObjectId id = pair.first->objectId();
        const int row = rowOf(id);
        if (row < 0)
            continue;
        updateEntry(row, nameOf(id, *pair.first), Archive::ObjectPtr<Archive::ObjectBase>(pair.first));
        changed(*pair.second, *pair.first);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    bitvector rows{uint64_t(rowCount())};
    for (const auto &removed : changes.removed) {
        const int row = rowOf(removed->objectId());
        if (row >= 0)
            rows.setBit(uint32_t(row), false);
    }
    removeRowSet(rows);
    std::vector<Entry> added;
    added.reserve(changes.added.size());
    for (const auto &object : changes.added)
        added.push_back(Entry{object->objectId(), nameOf(object->objectId(), *object),
                              Archive::ObjectPtr<Archive::ObjectBase>(object)});
    appendEntries(std::move(added));
}

namespace LumekItemModels {

class Fixtures : public LumekObjectListModel
{
    Q_OBJECT
public:
    enum Role { SpaceColourRole = 258, SpaceOrderRole = 259, NumberRole = 260, UnderMouseRole = 261 };
    explicit Fixtures(ObjectModelServices *services, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    QString nameOf(Archive::ObjectId id, const Archive::ObjectBase &object) const override;
    bool accepts(const Archive::ObjectBase &object) const override;
    Qt::ItemFlags addedFlags(const Entry &entry) const override;
    bool rename(const Entry &entry, const QString &text) override;
};

class MediaClips : public LumekObjectListModel
{
    Q_OBJECT
public:
    explicit MediaClips(ObjectModelServices *services, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    QString nameOf(Archive::ObjectId id, const Archive::ObjectBase &object) const override;
    bool accepts(const Archive::ObjectBase &object) const override;
    Qt::ItemFlags addedFlags(const Entry &entry) const override;
    bool rename(const Entry &entry, const QString &text) override;
};

class Stations : public LumekObjectListModel
{
    Q_OBJECT
public:
    enum Role { SpaceColourRole = 258, SpaceOrderRole = 259, NumberRole = 260, UnderMouseRole = 261 };
    explicit Stations(ObjectModelServices *services, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    QString nameOf(Archive::ObjectId id, const Archive::ObjectBase &object) const override;
    bool accepts(const Archive::ObjectBase &object) const override;
    Qt::ItemFlags addedFlags(const Entry &entry) const override;
    bool rename(const Entry &entry, const QString &text) override;
};

// Describes one end of a binding for its row name.
using IntegrationBindingNaming = std::function<QString(const IntegrationPropertyKey &key)>;

class IntegrationBindings : public LumekObjectListModel
{
    Q_OBJECT
public:
    enum Role { SoundRole = 258, ProblemTextRole = 259 };
    explicit IntegrationBindings(IntegrationBindingNaming naming, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void reload();
    void clear();
    void applyChanges(const Archive::ArrayChangeSignal &signal);
    void refreshNames();
    void retranslate();
    bool hasProblems() const;

signals:
    void bindingErrorsChanged();

protected:
    QString nameOf(Archive::ObjectId id, const Archive::ObjectBase &object) const override;
    bool accepts(const Archive::ObjectBase &object) const override;

private:
    struct Problem
    {
        int flags = 0;
        QString text;
    };
    void noteProblems(Archive::ObjectId id, const IntegrationBinding &binding);

    IntegrationBindingNaming m_naming;
    std::map<Archive::ObjectId, Problem> m_problems;
};

} // namespace LumekItemModels

// The binding's input and output descriptions joined by " - ".
QString integrationBindingName(Archive::ObjectId id, const IntegrationBinding &binding,
                               const LumekItemModels::IntegrationBindingNaming &naming);

class SceneModel : public LumekObjectListModel
{
    Q_OBJECT
public:
    enum Role { SpaceColourRole = 258, SpaceOrderRole = 259, OffSceneRole = 260, NumberRole = 261, StateRole = 262,
                UnderMouseRole = 263 };
    explicit SceneModel(ObjectModelServices *services, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void onSceneStateChanged(quint32 sceneId, quint8 state);

protected:
    QString nameOf(Archive::ObjectId id, const Archive::ObjectBase &object) const override;
    bool accepts(const Archive::ObjectBase &object) const override;
    Qt::ItemFlags addedFlags(const Entry &entry) const override;
    bool rename(const Entry &entry, const QString &text) override;
};

class SpaceModel : public LumekObjectListModel
{
    Q_OBJECT
public:
    enum Role { ColourRole = 258, OrderRole = 259, NumberRole = 260, UnderMouseRole = 261 };
    explicit SpaceModel(ObjectModelServices *services, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QIcon spaceIcon(Archive::ObjectId id) const;
    void clearIconCache() { m_icons.clear(); }
    size_t cachedIconCount() const { return m_icons.size(); }

protected:
    QString nameOf(Archive::ObjectId id, const Archive::ObjectBase &object) const override;
    bool accepts(const Archive::ObjectBase &object) const override;
    Qt::ItemFlags addedFlags(const Entry &entry) const override;
    bool rename(const Entry &entry, const QString &text) override;
    void changed(const Archive::ObjectBase &older, const Archive::ObjectBase &newer) override;

private:
    mutable std::map<Archive::ObjectId, QIcon> m_icons;
};

class FixtureModelModel : public LumekObjectListModel
{
    Q_OBJECT
public:
    enum Role { KeyRole = 258 };
    explicit FixtureModelModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    QString nameOf(Archive::ObjectId id, const Archive::ObjectBase &object) const override;
    bool accepts(const Archive::ObjectBase &object) const override;
};
