#pragma once

// The preset template browser's models: the registered templates, the tag
// words of all of them with a check box each, and the templates sorted by
// name that carry every checked tag.

#include "lx_gui/presets/preset_library.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <vector>

namespace PresetTemplates {

class LibraryModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int IndexRole = 257;
    static constexpr int TagsRole = 258;

    // The library is not owned.
    LibraryModel(Library *library, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The row of the first entry with that template index; invalid when none.
    QModelIndex indexForTemplateIndex(int index) const;

private:
    Library *m_library;
};

class TagModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit TagModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void setTags(const QStringList &tags);
    void clearChecks();
    QStringList checkedTags() const;
    bool hasCheckedTag() const;

signals:
    void checkedTagsChanged();

private:
    struct Tag
    {
        QString tag;
        Qt::CheckState state;
    };
    std::vector<Tag> m_tags;
};

class LibrarySortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit LibrarySortFilterModel(QObject *parent = nullptr);

    // Not owned; null ends tag filtering.
    void setTagModel(TagModel *tags);
    TagModel *tagModel() const { return m_tags; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void onCheckedTagsChanged();

    TagModel *m_tags = nullptr;
    bool m_filtering = false;
    // The checked tags, taken when they change rather than once per row.
    QStringList m_checked;
};

} // namespace PresetTemplates
