#pragma once

#include "lx_gui/models/tag_model.h"

#include <QSortFilterProxyModel>

class TagSet;

// The row kinds every tag proxy reads from its source.
namespace TagRows {
uint arrayIdOf(const QModelIndex &index);
uint objectIdOf(const QModelIndex &index);
} // namespace TagRows

// Tag sets by kind, custom ones by name; tags by name or in list order.
class TagSortFilterModel : public QSortFilterProxyModel, public TagSetAndTagMapperInterface
{
    Q_OBJECT
    Q_INTERFACES(TagSetAndTagMapperInterface)
public:
    enum SortMode
    {
        ByName = 0,
        ByTagSetOrder = 1,
    };

    explicit TagSortFilterModel(QObject *parent = nullptr);
    void setTagModel(QAbstractItemModel *tagModel);
    void setSortMode(int mode);
    int sortMode() const { return m_mode; }

    QModelIndex indexForTag(Archive::ObjectId tagId) const override;
    QModelIndex indexForTagSet(Archive::ObjectId tagSetId) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    TagSetAndTagMapperInterface *m_mapper = nullptr;
    int m_mode = ByName;
};

// Keeps the tag sets a predicate accepts, and only their tags.
class TagSetFilterModel : public QSortFilterProxyModel, public TagSetAndTagMapperInterface
{
    Q_OBJECT
    Q_INTERFACES(TagSetAndTagMapperInterface)
public:
    explicit TagSetFilterModel(QObject *parent = nullptr);

    QModelIndex indexForTag(Archive::ObjectId tagId) const override;
    QModelIndex indexForTagSet(Archive::ObjectId tagSetId) const override;

protected:
    virtual bool acceptsTagSet(const Archive::ObjectPtr<TagSet> &tagSet) const = 0;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    TagSetAndTagMapperInterface *m_mapper = nullptr;
};

class EnabledTagSetFilterModel : public TagSetFilterModel
{
    Q_OBJECT
public:
    using TagSetFilterModel::TagSetFilterModel;

protected:
    bool acceptsTagSet(const Archive::ObjectPtr<TagSet> &tagSet) const override;
};

class EditableTagSetFilterModel : public TagSetFilterModel
{
    Q_OBJECT
public:
    using TagSetFilterModel::TagSetFilterModel;

protected:
    bool acceptsTagSet(const Archive::ObjectPtr<TagSet> &tagSet) const override;
};

// Hides the default tag of the tag sets that keep it out of tag lists.
class HiddenDefaultTagFilterModel : public QSortFilterProxyModel, public TagSetAndTagMapperInterface
{
    Q_OBJECT
    Q_INTERFACES(TagSetAndTagMapperInterface)
public:
    explicit HiddenDefaultTagFilterModel(QObject *parent = nullptr);
    void setSourceModel(QAbstractItemModel *sourceModel) override;

    QModelIndex indexForTag(Archive::ObjectId tagId) const override;
    QModelIndex indexForTagSet(Archive::ObjectId tagSetId) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    TagSetAndTagMapperInterface *m_mapper = nullptr;
};

// The tag sets whose tags a schedule can set, without their default tags.
class SchedulableTagSetsFilterModel : public QSortFilterProxyModel, public TagSetAndTagMapperInterface
{
    Q_OBJECT
    Q_INTERFACES(TagSetAndTagMapperInterface)
public:
    explicit SchedulableTagSetsFilterModel(QObject *parent = nullptr);
    void setSourceModel(QAbstractItemModel *sourceModel) override;

    bool includeSchedulable() const { return m_includeSchedulable; }
    void setIncludeSchedulable(bool include);
    bool includeCalendarKindsWithoutDefault() const { return m_includeCalendarKindsWithoutDefault; }
    void setIncludeCalendarKindsWithoutDefault(bool include);

    QModelIndex indexForTag(Archive::ObjectId tagId) const override;
    QModelIndex indexForTagSet(Archive::ObjectId tagSetId) const override;

    // Whether an event schedules any tag after the list's first.
    static bool hasScheduledLaterTag(const TagSet &tagSet);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool acceptsTagSet(const TagSet &tagSet) const;

    bool m_includeSchedulable = true;
    bool m_includeCalendarKindsWithoutDefault = true;
    TagSetAndTagMapperInterface *m_mapper = nullptr;
};
