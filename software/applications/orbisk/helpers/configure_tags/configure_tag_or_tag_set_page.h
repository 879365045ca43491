#pragma once

#include "orbisk/widgets/util/helper/helper_page.h"

#include "tarnix_core/archive/object_base.h"

class LumekAppEngine;
class QAbstractItemModel;

// A page with its own undo scope that follows the project's tag model, so
// that it shows what the tag set or tag it edits holds now.
class ConfigureTagOrTagSetPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureTagOrTagSetPage(QWidget *wizard, LumekAppEngine *engine);

    virtual void tagSetChanged(Archive::ObjectId tagSetId) = 0;
    virtual void tagChanged(Archive::ObjectId tagId) = 0;

    static void connectTagModel(ConfigureTagOrTagSetPage *page, QAbstractItemModel *model);
    // Asks only when the page's scope holds changes.
    bool confirmDiscardIfChanged();
};
