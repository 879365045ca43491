#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/dali_test_settings.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/software_version.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <map>
#include <set>

// One save of the project that differed from the one before.
struct ProvenanceRecord
{
    static constexpr quint32 TYPE_CODE = 366;

    SoftwareVersion softwareVersion;
    QString buildRevision;
    quint16 archiveVersion = 0;
    QString operatingSystem;

    bool operator==(const ProvenanceRecord &o) const
    {
        return softwareVersion == o.softwareVersion && buildRevision == o.buildRevision &&
               archiveVersion == o.archiveVersion && operatingSystem == o.operatingSystem;
    }
};

// The save history of the project.
class ProjectProvenance : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 365;
    static constexpr quint32 OBJECT_ID = 15;

    std::map<quint32, ProvenanceRecord> records;

    // Repeated saves by the same program leave one entry, under the newest key.
    void addRecord(const ProvenanceRecord &record);
    quint32 latestKey() const { return records.empty() ? 0 : records.rbegin()->first; }

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    ProjectProvenance *clone() const override { return cloneWithoutId(*this); }
};

// One of several identical installations programmed from the project.
class ProjectReplication : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 336;
    static constexpr quint32 ARRAY_ID = 42;

    QString name;
    QUuid uuid;

    // The text shown for a replication; generated is set when the name was empty.
    static QString displayName(quint32 replicationId, quint32 dbId, bool *generated = nullptr);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    ProjectReplication *clone() const override { return cloneWithoutId(*this); }
};

template <> struct Archive::ArrayOf<ProjectReplication>
{
    static constexpr ArrayId value = ProjectReplication::ARRAY_ID;
};

// Which guidance suggestions the user ignored or has done.
class OnboardingState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 517;
    static constexpr quint32 OBJECT_ID = 13;

    QList<QUuid> ignoredSuggestions;
    QList<QUuid> doneSuggestions;

    bool isSuggestionIgnored(const QUuid &id) const { return ignoredSuggestions.contains(id); }
    bool isSuggestionDone(const QUuid &id) const { return doneSuggestions.contains(id); }
    void setSuggestionIgnored(const QUuid &id, bool ignored) { setMember(ignoredSuggestions, id, ignored); }
    void setSuggestionDone(const QUuid &id, bool done) { setMember(doneSuggestions, id, done); }

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    OnboardingState *clone() const override { return cloneWithoutId(*this); }

private:
    static void setMember(QList<QUuid> &list, const QUuid &id, bool member);
};

// User-defined properties: per object kind (an ArrayId) and property name,
// the value of each object that has the property.
class CustomProperties : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 203;
    static constexpr quint32 OBJECT_ID = 10;

    using Values = std::map<quint32, QString>;
    using Names = std::map<QString, Values>;
    std::map<quint32, Names> kinds;

    QMap<QString, QString> propertiesOf(quint32 kind, quint32 objectId) const;
    // Adds only to a kind that exists, never replaces a value and skips empty ones.
    void addProperties(quint32 kind, quint32 objectId, const QMap<QString, QString> &properties);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    CustomProperties *clone() const override { return cloneWithoutId(*this); }
};

// The project-wide DALI emergency-test settings.
class DaliProjectProperties : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 181;
    static constexpr quint32 OBJECT_ID = 9;

    DaliTestSettings testSettings;

    void read(InStream &in) override { testSettings.read(in); }
    void write(OutStream &out) const override { testSettings.write(out); }
    quint32 typeCode() const override { return TYPE_CODE; }
    DaliProjectProperties *clone() const override { return cloneWithoutId(*this); }
};

// One entry of the map that versions 300 to 368 carried; read and dropped.
struct WebInterfaceLegacyEntry
{
    static constexpr quint32 TYPE_CODE = 456;
    QByteArray data;
    quint8 option = 0;
};

// Kept for stored projects; older forms carried more, which is dropped.
class WebInterfaceProperties : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 177;
    static constexpr quint32 OBJECT_ID = 6;

    bool flag = false;
    QString text;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    WebInterfaceProperties *clone() const override { return cloneWithoutId(*this); }
};

// Kept for stored projects: stored, copied and streamed only.
class HadrelConfigData : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 500;
    static constexpr quint32 OBJECT_ID = 17;

    using SetMap = std::map<QString, std::set<quint32>>;

    QByteArray dataA;
    QByteArray dataB;
    QString label;
    SetMap mapA;
    SetMap mapB;
    SetMap mapC;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    HadrelConfigData *clone() const override { return cloneWithoutId(*this); }
};
