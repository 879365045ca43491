#include "orbisk/property_models/timeline_element_time_model.h"

#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"

#include <QCoreApplication>

#include <optional>

TimelineElementTimeModel::TimelineElementTimeModel(LumekTimelineElEditor *editor, QObject *parent)
    : QObject(parent), m_editor(editor)
{
}

QVariant TimelineElementTimeModel::value(int id) const
{
    std::optional<qint64> common;
    for (auto it = m_editor->selectedElements(); !it.atEnd(); it.next()) {
        const quint32 element = it.id();
        qint64 value = 0;
        switch (id) {
        case Start:
            value = m_editor->elementStart(element);
            break;
        case End:
            value = m_editor->elementEnd(element);
            break;
        case Duration:
            value = m_editor->elementEnd(element) - m_editor->elementStart(element);
            break;
        case Fade:
            value = m_editor->elementFade(element);
            break;
        case Release:
            value = m_editor->elementRelease(element);
            break;
        case SkewType:
            value = it.element().skewType;
            break;
        case SkewDirection:
            value = it.element().skewDirection;
            break;
        default:
            return {};
        }
        if (common && *common != value)
            return {};
        common = value;
    }
    return common ? QVariant(*common) : QVariant();
}

bool TimelineElementTimeModel::setValue(int id, const QVariant &value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        return false;
    switch (id) {
    case Start:
        return m_editor->setSelectedStartTimes(number);
    case End:
        return m_editor->setSelectedEndTimes(number);
    case Duration:
        return m_editor->setSelectedDurations(number);
    case Fade:
        return m_editor->setSelectedFadeTimes(number);
    case Release:
        return m_editor->setSelectedReleaseTimes(number);
    case SkewType:
        m_editor->modifySelectedElements(
            QCoreApplication::translate("TimelineElementTimeModel", "Set Element Skew Type"),
            [number](quint32, TimelineEl &content) { content.skewType = qint32(number); }, SkewTypeKind);
        return true;
    case SkewDirection:
        m_editor->modifySelectedElements(
            QCoreApplication::translate("TimelineElementTimeModel", "Set Element Skew Direction"),
            [number](quint32, TimelineEl &content) { content.skewDirection = qint32(number); },
            SkewDirectionKind);
        return true;
    default:
        return false;
    }
}

void TimelineElementTimeModel::refresh()
{
    emit valuesChanged();
}
