/*
 * Declares the tag list in three layers: a proxy that filters and labels the rows of a tag model,
 * a delegate that draws the detail line, and the widget that owns the proxy and manages the
 * actions. The widget edits nothing in a dialog itself: it emits newTag and editTag and leaves the
 * response to its owner.
 */
#pragma once

// The tags of one tag set as a list with a detail line per tag; Add and Edit
// go to the owner, Delete and renaming in place are undoable edits.

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/object_view_widget.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QSortFilterProxyModel>

#include <memory>

class FlavourDefinition;
class LumekAppEngine;
class LumekUndoManager;

class TagProxyModel : public QSortFilterProxyModel
{
public:
    TagProxyModel(QAbstractItemModel *source, LumekUndoManager *undoManager, const FlavourDefinition *flavour,
                  QObject *parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    QString tagLabel(const QModelIndex &index) const;
    QString detailText(const QModelIndex &index) const;
    // Detail line of a tag in a tag set, counted from today.
    QString detailText(Archive::ObjectId tagSetId, Archive::ObjectId tagId, const QDate &today) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    // May be null, in which case setData refuses every rename.
    LumekUndoManager *undoManager;
    // May be null; dial tags then have no detail line. The proxy keeps only the pointer, so the
    // flavour must outlive it.
    const FlavourDefinition *flavour;
};

class TagDelegate : public AbstractLumekItemDelegate
{
public:
    using AbstractLumekItemDelegate::AbstractLumekItemDelegate;
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
};

class TagListWidget : public ObjectViewWidget
{
    Q_OBJECT

public:
    // Compared with the listed rows only, so a default tag hidden by the proxy is not counted.
    static constexpr int MAX_TAGS = 10;

    TagListWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~TagListWidget() override;

    void setTagSet(Archive::ObjectId tagSetId);
    // Switches Add and Delete together; editing and renaming are unaffected.
    void setAddRemoveEnabled(bool enabled);
    bool isAddRemoveEnabled() const { return addRemoveEnabled; }
    TagProxyModel *proxyModel() const { return proxy.get(); }
    const bitvector &selectedTags() const { return selection; }

    void retranslateAddAction(QAction *action) override;
    void retranslateEditAction(QAction *action) override;
    void retranslateDeleteAction(QAction *action) override;

signals:
    void newTag();
    void editTag(Archive::ObjectId tagId);

private:
    void updateAddAction();
    void updateSelection();
    void editSelectedTag();
    void deleteSelectedTags();
    void selectInsertedTag(const QModelIndex &parent, int first);
    void resetAfterMove();
    int listedRows() const;

    // The bit position is the object id of a selected tag. updateSelection rebuilds it on every
    // selection change.
    bitvector selection;
    bool addRemoveEnabled = true;
    LumekAppEngine *appEngine;
    // Owned here and destroyed before the base class, so the destructor first takes the model away
    // from the view.
    std::unique_ptr<TagProxyModel> proxy;
};
