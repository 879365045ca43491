/*
 * Declares a tag set and the list model that owns such sets. The model pairs fixed data, copied
 * from the project when a set is added, with the active tag, which it reads from a lookup shared
 * with others.
 */
#pragma once

#include "touch_engine/appengine/project_data.h"
#include "touch_engine/appengine/property_lookups.h"
#include "touch_engine/models/tag_model.h"

#include <QAbstractListModel>
#include <QColor>

#include <map>
#include <memory>
#include <vector>

namespace Touch {

// Nothing changes after construction, which is what lets the properties be CONSTANT. The colour is
// not a property; QML gets it through the model's ColourRole.
class TagSet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(unsigned int id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
public:
    TagSet(const TagSetData &data, QObject *parent);

    TagSetId id() const { return m_id; }
    QString name() const { return m_name; }
    QColor colour() const { return m_colour; }

private:
    TagSetId m_id;
    QString m_name;
    QColor m_colour;
};

// The listed tag sets with the active tag of each.
class TagSetModel : public QAbstractListModel, public TagSetPropertyLookup
{
    Q_OBJECT
    Q_INTERFACES(Touch::TagSetPropertyLookup)
    Q_PROPERTY(int count READ count NOTIFY rowCountChanged)
    Q_PROPERTY(int objectIdRole READ objectIdRole CONSTANT)
public:
    // The values start just above Qt::UserRole (256), clear of Qt's own roles. objectIdRole()
    // hands the first one to QML as a number.
    enum Role { TagSetIdRole = 257, TagSetRole, ActiveTagRole, ColourRole };

    explicit TagSetModel(QObject *parent = nullptr);
    ~TagSetModel() override;

    void addTagSet(const TagSetData &data);
    void clear();
    // May be null, which leaves the sets listed without active tags.
    void setActiveTagLookup(std::shared_ptr<ActiveTagLookup> lookup);

    int count() const { return rowCount(); }
    int objectIdRole() const { return TagSetIdRole; }
    Q_INVOKABLE QVariant getTagSetObject(unsigned int id) const;
    TagSet *tagSet(TagSetId id) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString name(TagSetId tagSet) const override;
    QColor colour(TagSetId tagSet) const override;
    int highestId() const override;

signals:
    void rowCountChanged(int rowCount);

private:
    std::vector<std::unique_ptr<TagSet>> m_sets;
    // Index into m_sets by id. It holds because sets are only appended, or all removed at once by
    // clear().
    std::map<TagSetId, size_t> m_rows;
    std::shared_ptr<ActiveTagLookup> m_lookup;
};

} // namespace Touch
