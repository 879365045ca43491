/*
 * Gives a tag page its own undo scope and turns data changes in the tag model into calls of
 * tagSetChanged() or tagChanged().
 */
#include "orbisk/helpers/configure_tags/configure_tag_or_tag_set_page.h"

#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include <QAbstractItemModel>

ConfigureTagOrTagSetPage::ConfigureTagOrTagSetPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperPage(std::make_unique<HelperUndoManager>(engine), wizard)
{
}

void ConfigureTagOrTagSetPage::connectTagModel(ConfigureTagOrTagSetPage *page, QAbstractItemModel *model)
{
    if (!page || !model)
        return;
    // The page is the context object, so Qt drops the connection when the page is destroyed and
    // the captured pointer is not used afterwards.
    connect(model, &QAbstractItemModel::dataChanged, page, [page](const QModelIndex &topLeft) {
        bool ok = false;
        const uint array = topLeft.data(257).toUInt(&ok);
        const Archive::ObjectId id = topLeft.data(256).toUInt();
        if (!ok)
            return;
        if (array == 46)
            page->tagSetChanged(id);
        else if (array == 47)
            page->tagChanged(id);
    });
}

bool ConfigureTagOrTagSetPage::confirmDiscardIfChanged()
{
    if (undoManager() && undoManager()->hasUndoableChanges())
        return confirmDiscardChanges();
    return true;
}
