/*
 * Describes an IO module as nested value records under one archive object. IoModule owns a package
 * and a configuration; the configuration owns property descriptions and, by kind, templates for
 * triggers, conditions and actions, each property with its editor. Type numbers refer to templates
 * by position, through two maps in IoModule, so the maps and the template vectors have to change
 * together.
 */
#pragma once

#include "lx_objects/value_records.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/software_version.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <map>
#include <set>
#include <variant>
#include <vector>

class InStream;
class OutStream;

struct IoMContributor
{
    static constexpr quint32 TYPE_CODE = 282;
    QString name;
    QString contact;
    QUrl url;

    // Handles its own tag, so callers must not add another.
    void read(InStream &in);
    void write(OutStream &out) const;
};

struct IoMPackage
{
    static constexpr quint32 TYPE_CODE = 283;
    QUuid id;
    SoftwareVersion version;
    SoftwareVersion ioModuleApiVersion;
    quint16 controllerApiVersion = 0;
    QString title;
    QString shortTitle;
    IoMContributor author;
    std::vector<IoMContributor> contributors;
    QString textA;
    QString textB;
    QString fileName;
    QString instanceMain;
    QString moduleMain;
    std::set<QString> sources;

    // Streams the fields alone; the caller opens and closes the tag with TYPE_CODE.
    void read(InStream &in);
    void write(OutStream &out) const;
};

// How the editor of one property looks; the data belong to the editor kind.
class IoMPropertyEditorTemplate
{
public:
    static constexpr quint32 TYPE_CODE = 277;
    // The kind before one is set or read. It selects no alternative, so the data stay monostate.
    static constexpr quint8 NONE = 255;

    struct Item
    {
        QString text;
        QVariant value;
    };
    struct Items
    {
        std::vector<Item> items;
        // The initial -1 is not a position in items, so check the range before using it as one.
        qint32 defaultIndex = -1;
    };
    struct Integer
    {
        qint32 minimum = 0;
        qint32 maximum = 255;
        qint32 step = 1;
        QString suffix;
        qint32 intValue = 0;
        QString specialValueText;
        // Stays 10 when the stream is older than 463.
        quint8 base = 10;
    };
    struct Real
    {
        double minimum = 0.0;
        double maximum = 1.0;
        double step = 0.1;
        QString suffix;
        qint32 decimals = 2;
        QString specialValueText;
    };
    struct Text
    {
        QString text;
    };
    struct Switch
    {
        bool switchedOn = false;
    };
    struct Line
    {
        QString text;
        QString placeholder;
        QString validator;
    };
    // Index i + 1 holds the data of kind i; kinds without data hold monostate.
    using Data = std::variant<std::monostate, Items, Integer, Real, Text, Switch, Line>;

    quint8 editorKind() const { return m_kind; }
    // Discards the old data and makes the new kind's defaults.
    void setEditorKind(quint8 kind);
    const Data &data() const { return m_data; }
    // Meant for changing fields of the alternative already held. Assigning a different alternative
    // here leaves m_kind behind; use setEditorKind for that.
    Data &data() { return m_data; }

    void read(InStream &in);
    void write(OutStream &out) const;

private:
    quint8 m_kind = NONE;
    Data m_data;
};

struct IoMPropertyTemplate
{
    static constexpr quint32 TYPE_CODE = 278;
    bool variablesEnabled = false;
    QString key;
    QStringList aka;
    quint8 propertyFlags = 255;
    IoMPropertyEditorTemplate editor;

    // Inside its own tag.
    void read(InStream &in);
    void write(OutStream &out) const;
};

struct IoMTriggerConditionActionTemplate
{
    static constexpr quint32 TYPE_CODE = 279;
    QString key;
    QStringList aka;
    QString label;
    std::vector<IoMPropertyTemplate> properties;

    // Inside its own tag.
    void read(InStream &in);
    void write(OutStream &out) const;
};

struct IoMInstanceStatusVariable
{
    static constexpr quint32 TYPE_CODE = 420;
    QString key;
    QString label;
    qint8 valueType = 0;
};

struct IoMConfiguration
{
    static constexpr quint32 TYPE_CODE = 280;
    // These three numbers are the keys of templates and the kind part of an IoMTypeKey.
    static constexpr quint32 TRIGGERS = 16;
    static constexpr quint32 CONDITIONS = 17;
    static constexpr quint32 ACTIONS = 18;

    QString configName;
    QString configText;
    std::vector<IoMPropertyTemplate> instanceProperties;
    std::vector<IoMPropertyTemplate> moduleProperties;
    // The order within a vector carries meaning, since IoModule::typeIndices stores positions.
    // Inserting, removing or sorting templates makes those positions point to others.
    std::map<quint32, std::vector<IoMTriggerConditionActionTemplate>> templates;
    bool triggersCanMatchAnyInstance = false;
    std::vector<IoMInstanceStatusVariable> instanceStatusVariables;

    // The templates of a kind, or an empty vector.
    const std::vector<IoMTriggerConditionActionTemplate> &templatesOf(quint32 kind) const;

    // Unlike the template records, works without its own tag; the caller supplies it.
    void read(InStream &in);
    void write(OutStream &out) const;
};

// An imported IO module: its package, what it offers and its settings.
class IoModule : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 276;
    static constexpr quint32 ARRAY_ID = 40;
    // Returned when a lookup finds nothing. A real index or number of 65535 could not be told
    // apart from it.
    static constexpr quint16 UNKNOWN = 0xFFFF;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    IoModule *clone() const override;

    QVariant setting(const QString &key) const;
    quint16 typeIndexOf(const IoMTypeKey &key) const;
    quint16 typeNumberOf(quint32 kind, quint16 index) const;
    // Throws std::out_of_range for an unknown key or a stale index.
    QString templateKeyOf(const IoMTypeKey &key) const;

    QString name;
    IoMPackage package;
    IoMConfiguration configuration;
    // From type key to template position.
    std::map<IoMTypeKey, quint16> typeIndices;
    // From kind and template position back to the type number; keep it in step with typeIndices.
    std::map<quint32, std::map<quint16, quint16>> typeNumbersByIndex;
    std::map<QString, QVariant> settings;
};

// Ties the class to its array id at compile time. It has to follow the class, whose ARRAY_ID it
// uses, and must be visible before code that relies on the mapping.
template <> struct Archive::ArrayOf<IoModule>
{
    static constexpr ArrayId value = IoModule::ARRAY_ID;
};
