#pragma once

#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QPair>
#include <QString>
#include <QWidget>

class LumekAppEngine;
class LumekUndoManager;

// What every editor of one kind of tag set offers the tag-set page: bound
// to one tag set of its kind, valid or not, checked before a commit.
class ConfigureTagSetWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit ConfigureTagSetWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    virtual TagSet::Type tagSetKind() const = 0;
    virtual bool isValid() const { return true; }
    // May show its reasons inside the editor.
    virtual bool validateForCommit() { return true; }
    virtual void deactivate() {}
    virtual void tagChanged(Archive::ObjectId) {}
    // Title and text of why the last validateForCommit failed.
    virtual QPair<QString, QString> validationMessage() const { return {}; }
    virtual void setTagSet(Archive::ObjectId id) = 0;
    virtual void loadTagSet(Archive::ObjectId id) = 0;

    // Only a tag set of this editor's kind.
    void assignTagSet(Archive::ObjectId id);
    void refresh() { loadTagSet(tagSetId); }

    Archive::ObjectId tagSetId = Archive::INVALID_OBJECT;
    LumekUndoManager *undoManager = nullptr;

signals:
    void validityChanged();
};
