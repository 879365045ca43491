/*
 * Presents one stored scheduling event as four rows and decides which of them can be edited. The
 * page passes the event, an optional occurrence date and the tag set kind to its model; reload()
 * copies the stored values into members, and the text methods and flags() work from those copies.
 * A later change to the stored event therefore shows only after another reload(), which entered()
 * performs. The tag set kind settles whether dates carry meaning, which rows are enabled and
 * whether the date pattern keeps its year.
 */
#include "orbisk/helpers/schedule/event_summary_page.h"

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/card_painting.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/display_names.h"
#include "lx_objects/scene.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QListView>
#include <QLocale>
#include <QRegularExpression>

namespace {

// The first value is also the kind a new model starts with, so a model that was never told a kind
// behaves as one without a tag set.
constexpr quint8 SummaryNoTagSetKind = 255;
constexpr quint8 SummarySeasonKind = 6;

} // namespace

EventSummaryModel::EventSummaryModel(QObject *parent) : Scheduling::EventSummaryModel(parent) {}

Scheduling::Recurrence EventSummaryModel::recurrence() const
{
    // Without an event this is a default recurrence, which looks like a real one; isValid() tells
    // the two apart.
    return m_recurrence.value_or(Scheduling::Recurrence());
}

Scheduling::RecurrenceEnd EventSummaryModel::recurrenceEnd() const
{
    return m_recurrenceEnd.value_or(Scheduling::RecurrenceEnd());
}

bool EventSummaryModel::isValid() const
{
    // reload() clears all three when the event cannot be found, so this turns false then.
    return !m_extent.isDefault() && m_recurrence && m_recurrenceEnd;
}

QString EventSummaryModel::noEndText() const
{
    return tr("When the active tag is next scheduled to change");
}

QString EventSummaryModel::taskText() const
{
    if (m_eventId == Archive::INVALID_OBJECT || m_targetId == Archive::INVALID_OBJECT)
        return QString();
    const uint32_t db = Archive::currentDatabaseId();
    // The target array says what kind of object the id refers to, so it must be checked before the
    // id is looked up. A tag without a set, or a scene that no longer exists, still gives a
    // description with empty names; any other array gives an empty text.
    if (m_targetArray == Lumek::SchedulingEvent::TAG_ARRAY) {
        const Archive::ObjectId set = UsageTracker::tagSetOfTag(m_targetId, db);
        return taskDescription(DisplayNames::tagName(qint32(m_targetId)),
                               set == Archive::INVALID_OBJECT ? QString() : DisplayNames::tagSetName(qint32(set)));
    }
    if (m_targetArray == Lumek::SchedulingEvent::SCENE_ARRAY) {
        const auto scene = Archive::findObject<Scene>(m_targetId, db);
        if (!scene)
            return taskDescription(QString(), QString());
        return taskDescription(DisplayNames::sceneName(qint32(m_targetId)),
                               DisplayNames::spaceName(qint32(scene->location.spaceId)));
    }
    return QString();
}

QVariant EventSummaryModel::startText() const
{
    // Other kinds pass an invalid date to the formatter, even though the extent still holds one.
    const bool datesMean = m_tagSetKind == SummaryNoTagSetKind || m_tagSetKind == SummarySeasonKind;
    const QDate date = datesMean ? m_extent.startDate : QDate();
    if (m_extent.startIsAstro)
        return astroTimeText(date, m_extent.startAstro);
    return dateTimeText(date, m_extent.startTime);
}

QVariant EventSummaryModel::endText() const
{
    QString text;
    if (m_extent.endType == Scheduling::EventEndType::DateTime) {
        const bool datesMean = m_tagSetKind == SummaryNoTagSetKind || m_tagSetKind == SummarySeasonKind;
        text = dateTimeText(datesMean ? m_extent.endDate : QDate(), m_extent.endTime);
    } else if (m_extent.endType == Scheduling::EventEndType::Astronomical) {
        text = astroTimeText(m_tagSetKind == SummaryNoTagSetKind ? m_extent.endDate : QDate(), m_extent.endAstro);
    }
    // Covers an end that is neither a clock time nor astronomical, and a formatter that returned
    // nothing; the base class then supplies the text for row 2.
    if (text.isEmpty())
        return valueText(2);
    return text;
}

QVariant EventSummaryModel::data(const QModelIndex &index, int role) const
{
    // Only the start (row 1) and the end (row 2) are worded here, and only for these two roles.
    // Everything else, such as labels and the property role, comes from the base class.
    if (!index.isValid() || index.row() < 1 || index.row() > 2 || index.column() != 0 ||
        (role != ValueRole && role != Qt::DisplayRole))
        return Scheduling::EventSummaryModel::data(index, role);
    if (m_extent.isDefault())
        return QVariant();
    const QString value = (index.row() == 1 ? startText() : endText()).toString();
    if (role == ValueRole)
        return value;
    // The display role puts label and value into one line, while ValueRole gives the bare value
    // for the card's subtitle.
    return rowLabel(index.row()) + QStringLiteral(": ") + value;
}

Qt::ItemFlags EventSummaryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() > 3)
        return Qt::NoItemFlags;
    const int row = index.row();
    bool enabled;
    // Without a tag set, start and end can always be edited, but rows 0 and 3 only while the whole
    // event is shown: with a valid date, row 3 gives false || false || false. With a tag set, row
    // 0 is locked and rows 1 to 3 are open, whatever the date.
    if (m_tagSetKind == SummaryNoTagSetKind)
        enabled = row == 1 || row == 2 || !m_date.isValid();
    else
        enabled = row != 0;
    return enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void EventSummaryModel::reload()
{
    // The reset encloses every member change, so views never read a mix of old and new values.
    beginResetModel();
    const auto event = Archive::findObject<Lumek::SchedulingEvent>(m_eventId, Archive::currentDatabaseId());
    if (event) {
        // A valid date means one occurrence, whose extent can differ from that of the series.
        m_extent = m_date.isValid() ? event->extentOnDate(m_date) : event->extent;
        m_recurrence = event->recurrence;
        m_recurrenceEnd = event->recurrenceEnd;
        m_targetId = event->targetId;
        m_targetArray = event->targetArray;
    } else {
        // A missing event also clears the id and date, so a later setEvent() with the same id is
        // not taken for a repeat and looks again.
        m_eventId = Archive::INVALID_OBJECT;
        m_date = QDate();
        m_extent = Scheduling::Extent();
        m_recurrence.reset();
        m_recurrenceEnd.reset();
        m_targetId = Archive::INVALID_OBJECT;
        m_targetArray = 0xFFFFFFFF;
    }
    endResetModel();
}

void EventSummaryModel::setEvent(Archive::ObjectId eventId, const QDate &date)
{
    // An unchanged pair is ignored even if the stored event has changed; call reload() for that.
    if (eventId == m_eventId && date == m_date)
        return;
    m_eventId = eventId;
    m_date = date;
    reload();
}

QString EventSummaryModel::withoutYear(const QString &pattern)
{
    // Removes the year together with one neighbouring separator, so none is left dangling:
    // "M/d/yy" becomes "M/d" and "yyyy-MM-dd" becomes "MM-dd".
    static const QRegularExpression year(QStringLiteral("y+[-\\/. ]|[-\\/. ]y+"));
    QString result = pattern;
    result.remove(year);
    return result;
}

EventSummaryPage::EventSummaryPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperListPage(std::make_unique<HelperUndoManager>(engine), wizard),
      m_model(std::make_unique<EventSummaryModel>())
{
    // The page does not own the model through the view, so the destructor has to detach it.
    setModel(m_model.get());
    setDataRole(Scheduling::EventSummaryModel::PropertyRole);
    auto *delegate = new LumekItemDelegate(view());
    delegate->setTextRole(Scheduling::EventSummaryModel::LabelRole);
    delegate->setSubtitleRole(Scheduling::EventSummaryModel::ValueRole);
    delegate->cardTemplate().flags |= CardStyle::ShowSubtitle | CardStyle::ShowChevron;
    setItemDelegate(delegate);
    updateDateFormat();
}

EventSummaryPage::~EventSummaryPage()
{
    // The view lets go of the model before the model goes.
    setModel(nullptr);
}

void EventSummaryPage::retranslateUi()
{
    // The class has no Q_OBJECT of its own, so the texts are looked up in the HelperPage context.
    setTitle(HelperPage::tr("Event summary"));
    setFinishButtonText(HelperPage::tr("Commit"));
}

void EventSummaryPage::entered()
{
    if (HelperUndoManager *undo = undoManager())
        undo->resume();
    // The edit pages may have changed the event since this page was last shown, and setEvent()
    // would skip an unchanged id.
    m_model->reload();
}

void EventSummaryPage::setEvent(Archive::ObjectId eventId, const QDate &date)
{
    m_model->setEvent(eventId, date);
}

void EventSummaryPage::setTagSetKind(quint8 kind)
{
    const quint8 old = m_model->tagSetKind();
    m_model->setTagSetKind(kind);
    // Only a move into or out of the season kind alters the pattern. The kind is stored first
    // because updateDateFormat() reads it back from the model.
    if ((old == SummarySeasonKind) != (kind == SummarySeasonKind))
        updateDateFormat();
}

bool EventSummaryPage::isPropertyEditable(Scheduling::EventSummaryProperty property) const
{
    // The property's number is used as the row, so the enum and the row order must stay in step.
    return m_model->flags(m_model->index(int(property))) & Qt::ItemIsEnabled;
}

void EventSummaryPage::updateDateFormat()
{
    // The default locale is the system's unless the program chose another.
    const QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    m_model->setDateFormat(m_model->tagSetKind() == SummarySeasonKind ? EventSummaryModel::withoutYear(pattern) : pattern);
}
