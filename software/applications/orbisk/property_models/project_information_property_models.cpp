#include "orbisk/property_models/project_information_property_models.h"

LocalePropertyModel::LocalePropertyModel(QObject *parent) : AbstractPropertyModel(parent) {}

void LocalePropertyModel::setLocale(bool use12HourClock, const QString &dateFormat)
{
    setValue(Use12HourClock, use12HourClock);
    setValue(DateFormat, dateFormat);
}

QVariant LocalePropertyModel::value(int32_t propertyId) const
{
    switch (propertyId) {
    case Use12HourClock:
        return m_use12HourClock;
    case DateFormat:
        return m_dateFormat;
    default:
        return QVariant();
    }
}

bool LocalePropertyModel::setValue(int32_t propertyId, const QVariant &value)
{
    if (propertyId == Use12HourClock) {
        const bool on = value.toBool();
        if (on == m_use12HourClock)
            return false;
        m_use12HourClock = on;
    } else if (propertyId == DateFormat) {
        const QString format = value.toString();
        if (format == m_dateFormat)
            return false;
        m_dateFormat = format;
    } else {
        return false;
    }
    emitValueChanged(propertyId);
    return true;
}

AbstractPropertyModel::Flags LocalePropertyModel::flags(int32_t) const { return Enabled | Visible; }

ProjectProfilePropertyModel::ProjectProfilePropertyModel(QObject *parent) : AbstractPropertyModel(parent) {}

void ProjectProfilePropertyModel::setProfile(const QString &name, const QString &author, const QString &notes)
{
    setValue(ProjectName, name);
    setValue(Author, author);
    setValue(Notes, notes);
}

QString *ProjectProfilePropertyModel::field(int32_t propertyId)
{
    switch (propertyId) {
    case ProjectName:
        return &m_name;
    case Author:
        return &m_author;
    case Notes:
        return &m_notes;
    default:
        return nullptr;
    }
}

QVariant ProjectProfilePropertyModel::value(int32_t propertyId) const
{
    QString *text = const_cast<ProjectProfilePropertyModel *>(this)->field(propertyId);
    return text ? QVariant(*text) : QVariant();
}

bool ProjectProfilePropertyModel::setValue(int32_t propertyId, const QVariant &value)
{
    QString *text = field(propertyId);
    if (!text || *text == value.toString())
        return false;
    *text = value.toString();
    emitValueChanged(propertyId);
    return true;
}

AbstractPropertyModel::Flags ProjectProfilePropertyModel::flags(int32_t) const { return Enabled | Visible; }
