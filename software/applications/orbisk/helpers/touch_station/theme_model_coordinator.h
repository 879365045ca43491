#pragma once

// The touch station wizard's choice of theme, default skin, the tag set
// whose tags switch skins and a skin per tag, pushed as undo steps when the
// wizard finishes.

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QIdentityProxyModel>
#include <QObject>
#include <QUuid>

#include <map>

class LumekAppEngine;
class TaggedSkinsModel;
class ThemeLibraryModel;
class TouchStationPropertyModel;

class ThemeModelCoordinator : public QObject
{
    Q_OBJECT
public:
    using TaggedSkins = std::map<quint32, quint8>;
    static constexpr quint8 NoSkin = 255;

    ThemeModelCoordinator(const bitvector &stationIds, TouchStationPropertyModel *stationModel, LumekAppEngine *engine,
                          QObject *parent = nullptr);
    ~ThemeModelCoordinator() override;

    void setStations(const bitvector &stationIds);
    const bitvector &stations() const { return m_stationIds; }

    void setThemeId(const QUuid &theme);
    void setDefaultSkin(quint8 skin);
    void setSkinTagset(Archive::ObjectId tagSet);
    void setCurrentTag(Archive::ObjectId tag);
    QUuid themeId() const { return m_theme; }
    quint8 defaultSkin() const { return m_defaultSkin; }
    Archive::ObjectId skinTagset() const { return m_skinTagset; }
    Archive::ObjectId currentTag() const { return m_currentTag; }

    TaggedSkinsModel *taggedSkinsModel() const { return m_taggedSkins; }
    ThemeLibraryModel *themeLibraryModel() const;
    LumekAppEngine *engine() const { return m_engine; }

    // The tag set that owns the stations' tagged skins; -1 when they have
    // none or disagree.
    Archive::ObjectId stationsSkinTagset() const;
    TaggedSkins commonTaggedSkins() const;
    void reloadTaggedSkins();

    bool commit();

signals:
    void currentThemeIdChanged(const QUuid &newThemeId);
    void currentDefaultSkinChanged(quint8 newDefaultSkin);
    void currentSkinTagsetChanged(Archive::ObjectId newTagset);
    void currentTagChanged(Archive::ObjectId newTag);

private:
    LumekAppEngine *m_engine;
    bitvector m_stationIds;
    TaggedSkinsModel *m_taggedSkins = nullptr;
    TouchStationPropertyModel *m_stationModel;
    QUuid m_theme;
    quint8 m_defaultSkin = NoSkin;
    Archive::ObjectId m_skinTagset = Archive::ObjectId(-1);
    Archive::ObjectId m_currentTag = Archive::ObjectId(-1);
};

// The project's tag sets and tags with the skin chosen for each tag, in the
// coordinator's current theme.
class TaggedSkinsModel : public QIdentityProxyModel
{
public:
    enum Roles
    {
        SkinRole = 512,
        SkinNameRole = 513,
    };

    TaggedSkinsModel(LumekAppEngine *engine, ThemeModelCoordinator *coordinator, QObject *parent = nullptr);

    void setSkin(Archive::ObjectId tag, quint8 skin);
    void clear();
    QModelIndex indexForTag(Archive::ObjectId tag) const;
    const ThemeModelCoordinator::TaggedSkins &skinsByTag() const { return m_skins; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    ThemeModelCoordinator::TaggedSkins m_skins;
    LumekAppEngine *m_engine;
    ThemeModelCoordinator *m_coordinator;
};
