/*
 * Creates or edits one tag in a stacked editor chosen by the type of the tag's set. To create,
 * prepareNewTag() only records the set, and entered() later makes the tag in one transaction and
 * shows it; to edit, editTag() looks up the set and shows the tag at once. Both paths end in
 * showTag(), which sets the current editor that the texts and the change notifications depend on.
 * canLeave() or resetToIdle() clears this state, which must happen before the next
 * prepareNewTag().
 */
#include "orbisk/helpers/configure_tags/configure_tag_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/operations/tag_operations.h"
#include "orbisk/commands/tag_commands.h"
#include "orbisk/helpers/configure_tags/configure_tag_widget.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/models/tag_model.h"
#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/schedule_builder.h"
#include "lx_objects/display_names.h"
#include "lx_objects/tag.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/edit_hooks.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Compared with the count before adding: a set with 9 tags can still get its tenth, a set with 10
// gets no more.
constexpr quint32 MAX_TAGS_IN_SET = 10;

} // namespace

ConfigureTagPage::ConfigureTagPage(QWidget *wizard, LumekAppEngine *engine)
    : ConfigureTagOrTagSetPage(wizard, engine), m_title(new LumekTitleLabel), m_stack(new QStackedWidget),
      m_engine(engine)
{
    auto *custom = new CustomTagWidget(engine);
    addTagWidget(custom);
    addTagWidget(new AstroOrActualTagWidget(engine));
    addTagWidget(new DaysOfWeekTagWidget(engine));
    addTagWidget(new AnnualEventTagWidget(engine));
    addTagWidget(new RotaryDialTagWidget(engine));
    connect(custom, &CustomTagWidget::setAsDefault, this, &ConfigureTagPage::setTagAsDefault);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_stack);
    layout->addStretch();
    if (engine)
        connectTagModel(this, engine->tagModel());
}

// Files the widget under the kind it reports itself. Each widget needs a kind of its own, because
// emplace() keeps the first entry for a key.
void ConfigureTagPage::addTagWidget(ConfigureTagWidget *widget)
{
    m_stack->addWidget(widget);
    m_widgets.emplace(quint8(widget->tagSetType()), widget);
}

ConfigureTagWidget *ConfigureTagPage::widgetFor(TagSet::Type kind) const
{
    const auto found = m_widgets.find(quint8(kind));
    return found == m_widgets.end() ? nullptr : found->second;
}

void ConfigureTagPage::prepareNewTag(Archive::ObjectId tagSetId)
{
    // A parent set still recorded here means an earlier request was not closed, and qFatal() ends
    // the program. Call resetToIdle() first if a request was dropped without passing canLeave().
    if (m_parentTagSetId != Archive::INVALID_OBJECT)
        qFatal("Assert: 'parentTagSetId == Archive::INVALID_OBJECT' is FALSE");
    m_parentTagSetId = tagSetId;
    m_creating = true;
}

void ConfigureTagPage::resetToIdle()
{
    m_currentWidget = nullptr;
    m_parentTagSetId = Archive::INVALID_OBJECT;
    m_creating = false;
}

void ConfigureTagPage::editTag(Archive::ObjectId tagId)
{
    // The set must be known before showTag(), which reads its type to pick the editor.
    m_parentTagSetId = UsageTracker::tagSetOfTag(tagId, 0);
    showTag(tagId);
}

// Needs m_parentTagSetId to be set. If the set is missing, or no widget is registered for its
// kind, the page stays as it was.
void ConfigureTagPage::showTag(Archive::ObjectId tagId)
{
    const auto set = Archive::getLatestObject<TagSet>(m_parentTagSetId, 0);
    if (!set)
        return;
    ConfigureTagWidget *widget = widgetFor(set->getType());
    if (!widget)
        return;
    m_currentWidget = widget;
    // Loaded before retranslateUi(), whose undo text names the tag found in the widget's tagId.
    widget->loadTag(tagId);
    m_stack->setCurrentWidget(widget);
    retranslateUi();
    setFocusProxy(widget);
}

void ConfigureTagPage::entered()
{
    // When editing, the tag was already shown by editTag(), so there is nothing to do on entry.
    if (!m_creating)
        return;
    if (!confirmCapacity(Tag::ARRAY_ID, 1))
        return;
    // A full set makes nothing, quietly: its list no longer offers Add.
    if (LumekOperations::tagCountOfSet(m_parentTagSetId) >= MAX_TAGS_IN_SET)
        return;
    createTag();
}

// Maps the set's kind to the tag class that its editor works on. An unsupported kind returns
// before anything is added to the archive, so the caller has nothing to undo.
Archive::ObjectId ConfigureTagPage::createTagOfKind(TagSet::Type kind, Archive::ObjectId tagSetId)
{
    Tag *tag = nullptr;
    switch (kind) {
    case TagSet::TwentyFourHourRhythm: {
        auto *timed = new AstroOrActualTimeTag;
        timed->setAstroType(AstroOrActualTimeTag::FixedTime);
        tag = timed;
        break;
    }
    case TagSet::TypeOfDay:
        tag = new DaysOfWeekTag;
        break;
    case TagSet::Season:
        tag = new AnnualEventTag;
        break;
    case TagSet::Custom:
        tag = new Tag;
        break;
    default:
        return Archive::INVALID_OBJECT;
    }
    Archive::ObjectPtr<Archive::ObjectBase> handle(static_cast<Archive::ObjectBase *>(tag), 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    // The id starts invalid and is filled in by addObject(). The tag is therefore added first and
    // only then opened for editing under that id to join the set.
    Archive::addObject(Tag::ARRAY_ID, id, handle, 0);
    LumekOperations::addTagToSet(*Archive::editObject<Tag>(id, 0), tagSetId);
    return id;
}

void ConfigureTagPage::createTag()
{
    const QString failure = tr("Create tag helper page");
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    try {
        // The new tag, its starting values and the rebuilt schedule belong to this one
        // transaction. The early returns below leave it without reaching commit().
        Archive::EditTransaction edit(0);
        const auto set = Archive::getLatestObject<TagSet>(m_parentTagSetId, 0);
        if (!set)
            return;
        const TagSet::Type kind = set->getType();
        id = createTagOfKind(kind, m_parentTagSetId);
        if (id == Archive::INVALID_OBJECT)
            return;
        // These starting values are set here and not in createTagOfKind(), so another caller of
        // that function has to set its own. A new Season tag begins with month index 0 and day 1.
        if (kind == TagSet::Season) {
            if (auto season = Archive::editObject<AnnualEventTag>(id, 0)) {
                season->setMonthIndex(0);
                season->day = 1;
            }
        }
        // Runs after the tag has joined the set, so that the rebuild includes it, and before
        // commit(), so that both are stored together.
        ScheduleBuilder(0).rebuildTagSet(m_parentTagSetId);
        edit.commit();
    } catch (const Archive::archive_exception &error) {
        // Handlers are tried in order, so the specific one stands first. Its hook also gets the
        // error object, while the general hook below gets only the text. Without a hook the
        // failure is dropped.
        if (auto &report = EditHooks::archiveError())
            report(failure, error);
        return;
    } catch (const std::exception &) {
        if (auto &report = EditHooks::otherError())
            report(failure);
        return;
    }
    // Reached only after a commit. After a failure the page keeps its previous editor.
    showTag(id);
}

void ConfigureTagPage::retranslateUi()
{
    if (m_currentWidget) {
        updateTexts();
        m_currentWidget->retranslateUi();
    }
    // Set even when no editor is current, so the button already has the right text before a tag is
    // shown.
    setFinishButtonText(m_creating ? tr("Create") : tr("Commit"));
}

void ConfigureTagPage::updateTexts()
{
    if (!m_currentWidget)
        return;
    const auto set = Archive::getLatestObject<TagSet>(m_parentTagSetId, 0);
    // A missing set leaves the kind name empty, and the other texts are still updated.
    const QString kindName = set ? DisplayNames::tagSetKindName(set->getType()).toLower() : QString();
    const QString setName = DisplayNames::tagSetName(qint32(m_parentTagSetId)).toLower();
    const QString tagName = DisplayNames::tagName(qint32(m_currentWidget->tagId)).toLower();
    m_title->setText(m_creating ? tr("Create a %1 tag").arg(kindName) : tr("Configure the %1 tag").arg(kindName));
    // The arg() call with two arguments fills both places in one pass, so a tag whose name
    // contains "%2" keeps it as plain text.
    if (HelperUndoManager *scope = undoManager())
        scope->undoText = m_creating ? tr("Create tag for %1").arg(setName)
                                     : tr("Configure %1 in %2").arg(tagName, setName);
}

bool ConfigureTagPage::canLeave(HelperLeaveReason reason)
{
    // Only Back asks about discarding. If the user declines, the state is kept and the page goes
    // on with the same tag; for other reasons it is cleared at once, and later model changes are
    // ignored.
    if (reason == HelperLeave::Back && !confirmDiscardIfChanged())
        return false;
    resetToIdle();
    return true;
}

void ConfigureTagPage::tagSetChanged(Archive::ObjectId tagSetId)
{
    if (m_currentWidget && tagSetId == m_parentTagSetId)
        m_currentWidget->refreshCurrent();
}

void ConfigureTagPage::tagChanged(Archive::ObjectId tagId)
{
    if (!m_currentWidget || m_currentWidget->tagId != tagId)
        return;
    m_currentWidget->refreshCurrent();
    // The undo text contains the tag's name, which may be what has just changed.
    updateTexts();
}

void ConfigureTagPage::setTagAsDefault()
{
    const Archive::ObjectId tag = m_currentWidget ? m_currentWidget->tagId : Archive::INVALID_OBJECT;
    if (tag == Archive::INVALID_OBJECT)
        return;
    // The question is asked only if events would be lost; a tag without events goes straight to
    // the reorder below.
    if (UsageTracker::eventsForTag(tag, 0).any()) {
        const QVariant answer =
            askQuestion(tr("Delete scheduled events"),
                        tr("This tag has scheduled events. Setting it as the default tag will delete these events. "
                           "Are you sure?"),
                        {OverlayButton{tr("Cancel"), 3, false}, OverlayButton{tr("Delete Events"), 4, true}});
        // Cancel carries false and Delete Events true. An empty QVariant also converts to false,
        // so an answer without a value changes nothing.
        if (!answer.toBool())
            return;
    }
    // The default tag is set by a reorder to position 0, pushed as an undoable command. Without an
    // engine or undo manager nothing happens.
    if (LumekUndoManager *undo = m_engine ? m_engine->undoManager() : nullptr)
        undo->push(std::make_unique<ReorderTagCommand>(qint32(tag), 0));
}
