/*
 * Presents the event editing models to QML through thin adapters that hold no event data of their
 * own. Reads go straight to the wrapped model and give an empty or false value when there is none.
 * Changes come back as the model's signals, with dates and types turned into forms QML can use.
 */
#include "touch_engine/qml/qml_event_editing.h"

#include "touch_engine/qml/qml_conversions.h"

#include "scheduling/event/event.h"

#include <QQmlEngine>

namespace Touch::V1 {

QmlEventDetailsModel::QmlEventDetailsModel(Touch::EventDetailsModel *details, QObject *parent)
    : QIdentityProxyModel(parent)
{
    setSourceModel(details);
    if (details)
        connect(details, &Touch::EventDetailsModel::validDetailsChanged, this,
                &QmlEventDetailsModel::validDetailsChanged);
}

QHash<int, QByteArray> QmlEventDetailsModel::roleNames() const
{
    // Starts from Qt's default names and skips the proxy base, so names the source model gives its
    // own roles do not come through.
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(Scheduling::EventSummaryModel::LabelRole, "title");
    names.insert(Scheduling::EventSummaryModel::ValueRole, "description");
    return names;
}

bool QmlEventDetailsModel::hasValidDetails() const
{
    // The source is looked up on each call, so no source, or one of another type, reads as not
    // valid.
    const auto *details = qobject_cast<const Touch::EventDetailsModel *>(sourceModel());
    return details && details->isValid();
}

QString QmlEventDetailsModel::getEventName() const
{
    const auto *details = qobject_cast<const Touch::EventDetailsModel *>(sourceModel());
    return details ? details->eventName() : QString();
}

// Keeps a raw pointer, so the model must outlive this object. Null is accepted and leaves the
// getters empty.
QmlEventPropertyModel::QmlEventPropertyModel(Touch::EventPropertyModelInterface *properties, QObject *parent)
    : QObject(parent), m_properties(properties)
{
    if (!properties)
        return;
    const Touch::EventPropertyModelSignals *s = &properties->propertySignals;
    connect(s, &Touch::EventPropertyModelSignals::startDateChanged, this,
            [this](const QDate &date) { emit startDateChanged(toQmlDate(date)); });
    // The new type is ignored and the text read back through the getter, so the signal carries
    // what the property returns.
    connect(s, &Touch::EventPropertyModelSignals::startAstroTypeChanged, this,
            [this] { emit startAstroStringChanged(startAstroString()); });
    connect(s, &Touch::EventPropertyModelSignals::recurrenceTypeChanged, this,
            [this] { emit recurrenceTypeStringChanged(recurrenceTypeString()); });
}

QDateTime QmlEventPropertyModel::startDate() const
{
    return m_properties ? toQmlDate(m_properties->startDate()) : QDateTime();
}

void QmlEventPropertyModel::setStartDate(const QDateTime &date)
{
    const QDate day = toRuntimeDate(date);
    if (m_properties && day.isValid())
        m_properties->setStartDate(day);
}

QString QmlEventPropertyModel::startAstroString() const
{
    return m_properties ? m_properties->startAstroString() : QString();
}

QString QmlEventPropertyModel::recurrenceTypeString() const
{
    return m_properties ? m_properties->recurrenceTypeString() : QString();
}

QString recurrenceTypeText(RecurrenceType type)
{
    const int value = int(type);
    // Values 1 to 5 carry over by number, so 3 becomes RecurrenceType(3), while 0 or 6 becomes
    // Once.
    const auto schedule =
        value >= 1 && value <= 5 ? Scheduling::RecurrenceType(value) : Scheduling::RecurrenceType::Once;
    return Scheduling::recurrenceTypeName(schedule);
}

QmlEditEventModelsAndConstants::QmlEditEventModelsAndConstants(QObject *parent)
    : QObject(parent),
      m_recurrenceTypes(std::make_unique<QmlEnumListModel<RecurrenceType>>(6, 0, &recurrenceTypeText))
{
    registerEnumTypes();
    // The unique_ptr is the owner, so the QML engine must not delete the list as well.
    QQmlEngine::setObjectOwnership(m_recurrenceTypes.get(), QQmlEngine::CppOwnership);
}

QmlEditEventModelsAndConstants::~QmlEditEventModelsAndConstants() = default;

} // namespace Touch::V1
