/*
 * Binds an editor to a tag set once the archive shows that it exists and is of the editor's kind;
 * otherwise the earlier binding stays.
 */
#include "orbisk/helpers/configure_tags/configure_tag_set_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

ConfigureTagSetWidget::ConfigureTagSetWidget(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), undoManager(engine ? engine->undoManager() : nullptr)
{
}

void ConfigureTagSetWidget::assignTagSet(Archive::ObjectId id)
{
    Archive::ObjectPtr<TagSet> set;
    try {
        if (id != Archive::INVALID_OBJECT)
            set = Archive::getObject<TagSet>(id, 0);
    } catch (const Archive::archive_exception &) {
        return;
    }
    if (!set || set->getType() != tagSetKind())
        return;
    // Stored before setTagSet runs, so an override that calls refresh() loads the new set.
    tagSetId = id;
    setTagSet(id);
}
