#pragma once

#include "touch_engine/models/event_details_model.h"
#include "touch_engine/models/event_edit_model.h"
#include "touch_engine/qml/enum_list_model.h"
#include "touch_engine/qml/touch_qml_enums.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QIdentityProxyModel>
#include <QObject>

#include <memory>

namespace Touch::V1 {

// The selected event's details for the event pages.
class QmlEventDetailsModel : public QIdentityProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool hasValidDetails READ hasValidDetails NOTIFY validDetailsChanged)
public:
    explicit QmlEventDetailsModel(Touch::EventDetailsModel *details, QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    bool hasValidDetails() const;
    Q_INVOKABLE QString getEventName() const;

signals:
    void validDetailsChanged(bool valid);
};

// The start and recurrence of the event being edited.
class QmlEventPropertyModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QString startAstroString READ startAstroString NOTIFY startAstroStringChanged)
    Q_PROPERTY(QString recurrenceTypeString READ recurrenceTypeString NOTIFY recurrenceTypeStringChanged)
public:
    explicit QmlEventPropertyModel(Touch::EventPropertyModelInterface *properties, QObject *parent = nullptr);

    QDateTime startDate() const;
    // A date QML cannot name is no day and changes nothing.
    void setStartDate(const QDateTime &date);
    QString startAstroString() const;
    QString recurrenceTypeString() const;

signals:
    void startDateChanged(QDateTime date);
    void startAstroStringChanged(QString text);
    void recurrenceTypeStringChanged(QString text);

private:
    Touch::EventPropertyModelInterface *m_properties;
};

// The fixed lists of the editing pages.
class QmlEditEventModelsAndConstants : public QObject
{
    Q_OBJECT
    // Not a pointer to const: QML cannot read one.
    Q_PROPERTY(QAbstractListModel *recurrenceTypeModel READ recurrenceTypeModel CONSTANT)
public:
    explicit QmlEditEventModelsAndConstants(QObject *parent = nullptr);
    ~QmlEditEventModelsAndConstants() override;

    QAbstractListModel *recurrenceTypeModel() const { return m_recurrenceTypes.get(); }

private:
    std::unique_ptr<QmlEnumListModel<RecurrenceType>> m_recurrenceTypes;
};

// The schedule's text of a themes' recurrence type.
QString recurrenceTypeText(RecurrenceType type);

} // namespace Touch::V1
