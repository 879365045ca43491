/*
 * Shows the times and skew of the selected timeline elements as property cells and passes edits on
 * to the editor. refresh walks the selection, fills new cells and emits signals for what differs
 * from the stored ones, and value reads only those stored cells. setValue writes to the editor and
 * leaves the cells alone, so value gives the new figures only once refresh has run. The flags of
 * the time rows are asked from the editor's selection at each call.
 */
#include "orbisk/property_models/timeline_element_time_model.h"

#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"

#include <QCoreApplication>

namespace {

// Takes a value of the enum's own type as it is and otherwise tries a number, so 2 and T(2) give
// the same result. What cannot be converted becomes T(0).
template <class T> T skewEnumOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<T>())
        return value.value<T>();
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? T(number) : T(0);
}

} // namespace

TimelineElementTimeModel::TimelineElementTimeModel(LumekTimelineElEditor *editor, QObject *parent)
    : AbstractPropertyModel(parent), m_editor(editor)
{
    // A static initializer runs once, however many models are created. The leading :: is needed
    // because inside the class SkewType and SkewDirection name the property ids 5 and 6, not the
    // enums.
    static const int registered =
        (qRegisterMetaType<::SkewType>("SkewType"), qRegisterMetaType<::SkewDirection>("SkewDirection"));
    Q_UNUSED(registered);
}

std::vector<int32_t> TimelineElementTimeModel::properties() const
{
    return {StartTime, EndTime, Duration, FadeTime, ReleaseTime, SkewType, SkewDirection};
}

QVariant TimelineElementTimeModel::value(int32_t id) const
{
    switch (id) {
    case StartTime: return cellValue(m_start);
    case EndTime: return cellValue(m_end);
    case Duration: return cellValue(m_length);
    case FadeTime: return cellValue(m_fade);
    case ReleaseTime: return cellValue(m_release);
    case SkewType:
        // The cell stores a plain number. It is turned into the enum only when the selection
        // agrees on one value; otherwise the variant stays invalid.
        return m_skewType.state() == PropertyCell<qint32>::One ? QVariant::fromValue(::SkewType(m_skewType.value()))
                                                                : QVariant();
    case SkewDirection:
        return m_skewDirection.state() == PropertyCell<qint32>::One
                   ? QVariant::fromValue(::SkewDirection(m_skewDirection.value()))
                   : QVariant();
    default: return QVariant();
    }
}

AbstractPropertyModel::Flags TimelineElementTimeModel::flags(int32_t id) const
{
    switch (id) {
    case StartTime:
    case EndTime:
    case Duration:
    case FadeTime:
    case ReleaseTime:
        // Without a selection the time rows stay enabled but lose Visible.
        return m_editor->selection().any() ? (Flags(Enabled) | Visible) : Flags(Enabled);
    case SkewType:
    case SkewDirection:
        return Flags(Enabled);
    default:
        return (Flags(Enabled) | Visible);
    }
}

bool TimelineElementTimeModel::setValue(int32_t id, const QVariant &value)
{
    switch (id) {
    case StartTime:
    case EndTime:
    case Duration:
    case FadeTime:
    case ReleaseTime: {
        bool ok = false;
        const int time = value.toInt(&ok);
        // A value that is no time must not move every selected element to 0.
        if (!ok)
            return false;
        // Only the five time ids get here, so default stands for ReleaseTime.
        switch (id) {
        case StartTime: return m_editor->setSelectedStartTimes(time);
        case EndTime: return m_editor->setSelectedEndTimes(time);
        case Duration: return m_editor->setSelectedDurations(time);
        case FadeTime: return m_editor->setSelectedFadeTimes(time);
        default: return m_editor->setSelectedReleaseTimes(time);
        }
    }
    case SkewType: {
        const qint32 type = qint32(skewEnumOf<::SkewType>(value));
        m_editor->modifySelectedElements(
            QCoreApplication::translate("TimelineElementTimeModel", "Set Element Skew Type"),
            [type](quint32, TimelineEl &content) { content.skewType = type; }, SkewTypeKind);
        return true;
    }
    case SkewDirection: {
        const qint32 direction = qint32(skewEnumOf<::SkewDirection>(value));
        m_editor->modifySelectedElements(
            QCoreApplication::translate("TimelineElementTimeModel", "Set Element Skew Direction"),
            [direction](quint32, TimelineEl &content) { content.skewDirection = direction; }, SkewDirectionKind);
        return true;
    }
    default:
        return false;
    }
}

void TimelineElementTimeModel::refresh()
{
    PropertyCell<qint32> start, end, length, fade, release, skewType, skewDirection;
    for (auto it = m_editor->selectedElements(); !it.atEnd(); it.next()) {
        const quint32 element = it.id();
        const qint32 from = qint32(m_editor->elementStart(element));
        const qint32 to = qint32(m_editor->elementEnd(element));
        start.add(from);
        end.add(to);
        // The length has a cell of its own because it can be common when the edges are not:
        // elements at 0 to 2000 and 1000 to 3000 share the length 2000.
        length.add(to - from);
        fade.add(qint32(m_editor->elementFade(element)));
        release.add(qint32(m_editor->elementRelease(element)));
        skewType.add(it.element().skewType);
        skewDirection.add(it.element().skewDirection);
    }
    const bool startChanged = start != m_start;
    const bool endChanged = end != m_end;
    const bool lengthChanged = length != m_length;
    // All three cells are stored before the first signal, so a listener that reads another time in
    // its slot gets values from the same refresh.
    m_start = start;
    m_end = end;
    m_length = length;
    auto both = [this](int32_t id) {
        emitValueChanged(id);
        emitFlagsChanged(id);
    };
    // A moved start changes the length too, yet the end stays put: the end
    // is told only when it moved itself.
    if (startChanged)
        both(StartTime);
    if (endChanged)
        both(EndTime);
    if (startChanged || endChanged || lengthChanged)
        both(Duration);
    // The stored members are held by reference, so assigning through the table updates the model,
    // even though the loop variable is const.
    const struct
    {
        PropertyCell<qint32> &stored;
        const PropertyCell<qint32> &fresh;
        int32_t id;
    } rest[] = {{m_fade, fade, FadeTime},
                {m_release, release, ReleaseTime},
                {m_skewType, skewType, SkewType},
                {m_skewDirection, skewDirection, SkewDirection}};
    for (const auto &cell : rest) {
        if (cell.fresh != cell.stored) {
            cell.stored = cell.fresh;
            both(cell.id);
        }
    }
}
