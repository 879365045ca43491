/*
 * Wraps the tag list for each kind of tag set whose tags are edited singly and passes the list's
 * requests on as its own signals. The subclasses differ in whether tags may be added or removed
 * and in the line above the list. The type-of-day variant also collects the weekdays covered by
 * its tags into a bit mask when a set is assigned, and validation reads that mask.
 */
#include "orbisk/helpers/configure_tags/tag_list_widgets.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/configure_tags/tag_list_widget.h"

#include "lx_gui/models/tag_model.h"
#include "lx_objects/tag.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/date_time.h"

#include <QVBoxLayout>

namespace {
// One bit per weekday, bits 0 to 6.
constexpr quint8 WHOLE_WEEK = 0x7F;
}

TagListTagsWidget::TagListTagsWidget(LumekAppEngine *engine, bool addRemove, QWidget *parent)
    : ConfigureTagSetWidget(engine, parent), m_list(new TagListWidget(engine, this))
{
    connect(m_list, &TagListWidget::editTag, this, &TagListTagsWidget::editTag);
    // A list with a fixed set of tags neither forwards newTag nor enables Add and Delete.
    if (addRemove)
        connect(m_list, &TagListWidget::newTag, this, &TagListTagsWidget::createNewTag);
    else
        m_list->setAddRemoveEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    setFocusProxy(m_list);
}

void TagListTagsWidget::setTagSet(Archive::ObjectId id) { m_list->setTagSet(id); }

void TagListTagsWidget::retranslateUi()
{
    // An empty text leaves the list's description untouched instead of clearing it.
    const QString text = description();
    if (!text.isEmpty())
        m_list->setDescription(text);
}

CustomTagsWidget::CustomTagsWidget(LumekAppEngine *engine, QWidget *parent)
    : TagListTagsWidget(engine, true, parent), appEngine(engine)
{
    // Called in each subclass constructor and not in the base one, because during base
    // construction the virtual description() would still resolve to the base version and return an
    // empty text.
    retranslateUi();
}

TwentyFourHourRhythmTagsWidget::TwentyFourHourRhythmTagsWidget(LumekAppEngine *engine, QWidget *parent)
    : TagListTagsWidget(engine, true, parent)
{
    retranslateUi();
}

QString TwentyFourHourRhythmTagsWidget::description() const
{
    return tr("A schedule will be automatically created based on these rules:");
}

SeasonTagsWidget::SeasonTagsWidget(LumekAppEngine *engine, QWidget *parent) : TagListTagsWidget(engine, true, parent)
{
    retranslateUi();
}

QString SeasonTagsWidget::description() const
{
    return tr("A schedule will be automatically created based on these rules:");
}

RotaryDialTagsWidget::RotaryDialTagsWidget(LumekAppEngine *engine, QWidget *parent)
    : TagListTagsWidget(engine, false, parent)
{
    retranslateUi();
}

TypeOfDayTagsWidget::TypeOfDayTagsWidget(LumekAppEngine *engine, QWidget *parent)
    : TagListTagsWidget(engine, true, parent), appEngine(engine)
{
    retranslateUi();
}

QString TypeOfDayTagsWidget::description() const { return tr("Specify your day types and when they occur:"); }

void TypeOfDayTagsWidget::setTagSet(Archive::ObjectId id)
{
    // The list is switched first, then the mask is rebuilt for validation.
    TagListTagsWidget::setTagSet(id);
    recomputeAssignedDays();
}

void TypeOfDayTagsWidget::recomputeAssignedDays()
{
    // Starts from zero, so a missing engine, model or tag list counts as no day assigned and
    // validation fails.
    assignedDays = 0;
    const TagModel *model = appEngine ? appEngine->tagModel() : nullptr;
    const TagModel::ChildList *tags = model ? model->tagsOf(tagSetId) : nullptr;
    if (!tags)
        return;
    // The masks are combined with OR, so a day claimed by two tags counts once and is no conflict.
    for (const Archive::ObjectId tagId : *tags) {
        try {
            if (const auto tag = Archive::getObject<DaysOfWeekTag>(tagId, 0))
                assignedDays |= tag->days();
        } catch (const Archive::archive_exception &) {
            // Another kind of tag assigns no day.
        }
    }
    // Drops any bit above the seven days, which would otherwise make the comparison with
    // WHOLE_WEEK fail.
    assignedDays &= WHOLE_WEEK;
}

bool TypeOfDayTagsWidget::validateForCommit() { return assignedDays == WHOLE_WEEK; }

QPair<QString, QString> TypeOfDayTagsWidget::validationMessage() const
{
    if (assignedDays == WHOLE_WEEK)
        return {};
    QStringList missing;
    // A mask of 0x3E has bits 1 to 5 set, so days 0 and 6 are reported. The number of missing days
    // is also passed to tr to pick the plural form.
    for (quint8 day = 0; day < 7; ++day)
        if (!(assignedDays & (1u << day)))
            missing << Tarnix::weekdayName(day);
    return {tr("All days must have an assigned tag."),
            tr("The following day(s) are unassigned: %1.", nullptr, missing.size()).arg(missing.join(QStringLiteral(", ")))};
}
