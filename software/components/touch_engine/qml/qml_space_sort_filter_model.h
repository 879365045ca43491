/*
 * Offers QML a flat, ordered list of the spaces below a chosen parent, with settings for the
 * parent itself, for depth and for spaces without a station page. Assigning a property takes
 * effect at once, so a theme may set them in any order. The source has to be a
 * QmlSpaceObjectModel, since the filter looks spaces up by id in it.
 */
#pragma once

#include "touch_engine/qml/qml_space_object_model.h"

#include <QSortFilterProxyModel>

namespace Touch::V1 {

// The spaces below one parent, in tree order: parents before their
// descendants, siblings by user number.
class QmlSpaceSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(uint parentSpaceId READ parentSpaceId WRITE setParentSpaceId)
    Q_PROPERTY(int count READ count NOTIFY modelChanged)
    Q_PROPERTY(bool includeParent READ includeParent WRITE setIncludeParent)
    Q_PROPERTY(bool includeAllDescendants READ includeAllDescendants WRITE setIncludeAllDescendants)
    Q_PROPERTY(TemplatelessPageFilter templatelessPageFilterMode READ templatelessPageFilterMode WRITE
                   setTemplatelessPageFilterMode)
public:
    // Decides what happens to a space that has no station page template of its own; a space that
    // has one passes this test in every mode.
    enum TemplatelessPageFilter
    {
        HideTemplatelessSpaces = 0,
        ShowTemplatelessSpaces = 1,
        ShowTemplatelessParentsOfChildrenWithTemplatePage = 2
    };
    Q_ENUM(TemplatelessPageFilter)

    explicit QmlSpaceSortFilterModel(QObject *parent = nullptr);

    uint parentSpaceId() const { return m_parentSpaceId; }
    void setParentSpaceId(uint id);
    // Rows left after filtering, not the source's count.
    int count() const { return rowCount(); }
    bool includeParent() const { return m_includeParent; }
    void setIncludeParent(bool include);
    bool includeAllDescendants() const { return m_allDescendants; }
    void setIncludeAllDescendants(bool all);
    TemplatelessPageFilter templatelessPageFilterMode() const { return m_mode; }
    void setTemplatelessPageFilterMode(TemplatelessPageFilter mode);

signals:
    // Raised when the proxy resets, gains or loses rows, or changes its layout.
    void modelChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    const Touch::Space *spaceOf(const QmlSpaceObjectModel *spaces, uint id) const;
    bool anyDescendantHasTemplate(const QmlSpaceObjectModel *spaces, const Touch::Space &space) const;

    uint m_parentSpaceId = QmlSpace::NONE;
    bool m_includeParent = false;
    // True takes spaces at any depth below the parent, false just its direct children.
    bool m_allDescendants = true;
    TemplatelessPageFilter m_mode = ShowTemplatelessSpaces;
};

} // namespace Touch::V1
