#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/interface/interface_skin_properties.h"
#include "lx_objects/value_records.h"

#include "tarnix_core/archive/object_base.h"

#include <QString>
#include <QVariant>

#include <array>
#include <map>
#include <memory>
#include <set>

class InStream;
class OutStream;

struct SkinTransition
{
    static constexpr quint32 TYPE_CODE = 147;
    qint32 time = 300;
    qint32 type = 3;

    // Tags included.
    void read(InStream &in);
    void write(OutStream &out) const;
};

// The look of one kind of control: its properties by key. A skin stores only
// the common body of each property.
class InterfaceSkin
{
public:
    static constexpr quint32 TYPE_CODE = 148;

    InterfaceSkin() = default;
    InterfaceSkin(const InterfaceSkin &o);
    InterfaceSkin &operator=(const InterfaceSkin &o);
    InterfaceSkin(InterfaceSkin &&) = default;
    InterfaceSkin &operator=(InterfaceSkin &&) = default;

    // The body inside tag 148.
    void read(InStream &in);
    void write(OutStream &out) const;

    // Does nothing when the skin has no property of that key.
    void setPropertyValue(const QString &key, const QVariant &value);

    QString name;
    quint32 value = 0;
    std::map<QString, std::unique_ptr<SkinProperty>> properties;
    SkinTransition transition;
};

struct InterfaceSkinSet
{
    static constexpr quint32 TYPE_CODE = 149;
    qint32 id = 0;
    std::map<QString, InterfaceSkin> skins;

    // The body inside tag 149.
    void read(InStream &in);
    void write(OutStream &out) const;
};

// A theme of the touch-panel interface: images, skin sets and the default
// values that themed objects take over, per themed-object kind.
class InterfaceTheme : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 160;
    static constexpr quint32 ARRAY_ID = 27;
    static constexpr int IMAGE_TABLE_COUNT = 4;

    using ImageTable = std::map<quint32, SharedImageData>;
    using ObjectProperties = std::map<qint32, std::map<QString, QVariant>>;

    InterfaceTheme() = default;
    // Skin sets are copied deeply; the images stay shared with the source.
    InterfaceTheme(const InterfaceTheme &o);
    InterfaceTheme &operator=(const InterfaceTheme &) = delete;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    InterfaceTheme *clone() const override { return cloneWithoutId(*this); }

    // Invalid when the theme holds no value for the kind and name.
    QVariant propertyValue(qint32 kind, const QString &name) const;
    InterfaceSkin *findSkin(qint32 setId, const QString &skinName);
    // Whether a themed field holding currentValue takes this theme's value:
    // only while it still holds the previous theme's value for the name.
    bool valueToApply(const InterfaceTheme *previousTheme, qint32 kind, const QString &name,
                      const QVariant &currentValue, QVariant &newValue) const;

    QString name;
    SharedImageData image1;
    SharedImageData image2;
    std::array<ImageTable, IMAGE_TABLE_COUNT> imageTables;
    std::map<SkinPropertyKey, std::set<quint32>> propertyKeyIds;
    std::map<qint32, std::shared_ptr<InterfaceSkinSet>> skinSets;
    std::map<qint32, QString> texts;
    ObjectProperties objectProperties;
};
