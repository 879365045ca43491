#pragma once

// Project-wide information as edit buffers: the wizard pages bind their
// editors to them and commit with commands of their own.

#include "tarnix_widgets/property/abstract_property_model.h"

class LocalePropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property { Use12HourClock = 0, DateFormat = 1 };

    explicit LocalePropertyModel(QObject *parent = nullptr);

    void setLocale(bool use12HourClock, const QString &dateFormat);

    QVariant value(int32_t propertyId) const override;
    bool setValue(int32_t propertyId, const QVariant &value) override;
    Flags flags(int32_t propertyId) const override;
    std::vector<int32_t> properties() const override { return {Use12HourClock, DateFormat}; }

private:
    bool m_use12HourClock = false;
    QString m_dateFormat = QStringLiteral("dd/MM/yyyy");
};

class ProjectProfilePropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property { ProjectName = 0, Author = 1, Notes = 2 };

    explicit ProjectProfilePropertyModel(QObject *parent = nullptr);

    void setProfile(const QString &name, const QString &author, const QString &notes);

    QVariant value(int32_t propertyId) const override;
    bool setValue(int32_t propertyId, const QVariant &value) override;
    Flags flags(int32_t propertyId) const override;
    std::vector<int32_t> properties() const override { return {ProjectName, Author, Notes}; }

private:
    QString *field(int32_t propertyId);

    QString m_name;
    QString m_author;
    QString m_notes;
};
