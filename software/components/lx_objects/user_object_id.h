#pragma once

#include <QString>
#include <QtGlobal>

class InStream;
class OutStream;

// The number and name under which the user sees a project object. Names
// never hold line feeds.
class UserObjectId
{
public:
    static constexpr quint32 TYPE_CODE = 441;

    UserObjectId() = default;
    UserObjectId(quint32 number, const QString &name) : m_number(number), m_name(withoutLineFeeds(name)) {}

    quint32 number() const { return m_number; }
    void setNumber(quint32 number) { m_number = number; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = withoutLineFeeds(name); }

    // The stored fields, without tag; the name is taken as stored.
    void stream(InStream &in);
    void stream(OutStream &out) const;
    // The record inside its own tag, as the objects that hold one store it.
    void readTagged(InStream &in);
    void writeTagged(OutStream &out) const;

    static QString withoutLineFeeds(QString name);

    bool operator==(const UserObjectId &o) const { return m_number == o.m_number && m_name == o.m_name; }
    bool operator!=(const UserObjectId &o) const { return !(*this == o); }

private:
    quint32 m_number = 0;
    QString m_name;
};
