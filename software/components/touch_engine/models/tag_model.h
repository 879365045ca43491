#pragma once

#include "touch_engine/appengine/project_data.h"
#include "touch_engine/appengine/property_lookups.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace Touch {

// One tag a station can activate; active while it is its set's active tag.
class Tag : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
public:
    Tag(TagSetId tagSet, const TagData &data, QObject *parent);

    TagId id() const { return m_id; }
    QString name() const { return m_name; }
    TagSetId tagSetId() const { return m_tagSet; }
    bool isActive() const { return m_active; }
    void setActive(bool active);

    Q_INVOKABLE void activate() { emit activateRequested(); }

signals:
    void activeChanged();
    void activateRequested();

private:
    TagId m_id;
    QString m_name;
    TagSetId m_tagSet;
    bool m_active = false;
};

// Which tag of each tag set is active: at most one.
class ActiveTagLookup : public QObject
{
    Q_OBJECT
public:
    void registerTagSet(TagSetId tagSet) { m_active.emplace(tagSet, nullptr); }
    Tag *activeTag(TagSetId tagSet) const;
    // False when nothing changed.
    bool setActiveTag(Tag *tag);
    void clear() { m_active.clear(); }

signals:
    void activeTagForTagSetChanged(Touch::TagSetId tagSet);

private:
    std::map<TagSetId, Tag *> m_active;
};

// The tags of every tag set, listed or not.
class TagModel : public QAbstractListModel, public TagPropertyLookup
{
    Q_OBJECT
    Q_INTERFACES(Touch::TagPropertyLookup)
public:
    enum Role { TagRole = Qt::UserRole + 1, TagSetRole };

    using QAbstractListModel::QAbstractListModel;
    ~TagModel() override;

    void addTag(TagSetId tagSet, const TagData &data);
    void clear();
    void setActiveTagLookup(std::shared_ptr<ActiveTagLookup> lookup) { m_lookup = std::move(lookup); }
    // The first row of that id; null when the model has none.
    Tag *tag(TagId id) const;
    bool isTagActive(TagId id) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int tagSetIdOf(TagId tag) const override;
    QString name(TagId tag) const override;

public slots:
    void onTagActivated(Touch::TagId tag);

signals:
    void tagActivateRequested(Touch::TagId tag);

private:
    std::vector<std::unique_ptr<Tag>> m_tags;
    std::map<TagId, size_t> m_rows;
    std::map<TagId, TagSetId> m_sets;
    std::shared_ptr<ActiveTagLookup> m_lookup;
};

// The tags of one tag set, for a theme; shows nothing until its set is given.
class TagFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int tagSetId READ tagSetId WRITE setTagSetId NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY modelChanged)
public:
    explicit TagFilterModel(QObject *parent = nullptr);

    int tagSetId() const { return m_tagSetId; }
    void setTagSetId(int tagSetId);
    int count() const { return rowCount(); }

signals:
    void modelChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_tagSetId = -1;
};

} // namespace Touch
