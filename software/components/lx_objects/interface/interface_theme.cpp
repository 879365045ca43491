#include "lx_objects/interface/interface_theme.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QCryptographicHash>

namespace {

using ModelStreams::SET_TAG;
using ModelStreams::MAP_TAG;

QByteArray md5(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

} // namespace

void SkinPropertyKey::read(InStream &in)
{
    in >> number >> name;
}

void SkinPropertyKey::write(OutStream &out) const
{
    out << number << name;
}

void ImageData::setData(const QByteArray &bytes)
{
    data = bytes;
    hash = md5(bytes);
}

void SharedImageData::read(InStream &in)
{
    // Read into a record of its own: the current one may be shared with a
    // copy of the theme, which must keep its image.
    auto record = std::make_shared<ImageData>();
    in.beginTag(TYPE_CODE);
    in.beginTag(ImageData::TYPE_CODE);
    in >> record->data >> record->hash >> record->extra;
    in.endTag(ImageData::TYPE_CODE);
    in.endTag(TYPE_CODE);
    // An image without bytes keeps its empty digest: there is nothing to
    // identify, and the text form has no way to hold binary digest bytes.
    if (record->hash.isEmpty() && !record->data.isEmpty())
        record->hash = md5(record->data);
    image = std::move(record);
}

void SharedImageData::write(OutStream &out) const
{
    out.beginTag(TYPE_CODE, true);
    out.beginTag(ImageData::TYPE_CODE, false);
    out << image->data << image->hash << image->extra;
    out.endTag(ImageData::TYPE_CODE);
    out.endTag(TYPE_CODE);
}

void SkinTransition::read(InStream &in)
{
    in.beginTag(TYPE_CODE);
    in >> time >> type;
    in.endTag(TYPE_CODE);
}

void SkinTransition::write(OutStream &out) const
{
    out.beginTag(TYPE_CODE, false);
    out << time << type;
    out.endTag(TYPE_CODE);
}

InterfaceSkin::InterfaceSkin(const InterfaceSkin &o) : name(o.name), value(o.value), transition(o.transition)
{
    for (const auto &entry : o.properties)
        properties.emplace(entry.first, SkinProperty::copyOf(*entry.second));
}

InterfaceSkin &InterfaceSkin::operator=(const InterfaceSkin &o)
{
    if (this != &o)
        *this = InterfaceSkin(o);
    return *this;
}

void InterfaceSkin::read(InStream &in)
{
    in >> name >> value;
    properties.clear();
    const quint32 count = StreamCount::read(in, "skin properties");
    for (quint32 i = 0; i < count; ++i) {
        const qint32 kind = qint32(readStreamValue<quint32>(in));
        std::unique_ptr<SkinProperty> property = SkinProperty::create(kind);
        in.beginTag(SkinProperty::TYPE_CODE);
        if (property) {
            property->readCommon(in);
        } else {
            // The body is the common one whatever the kind: consumed and
            // dropped, so an unknown kind leaves the stream in step.
            BoolSkinProperty skipped;
            skipped.readCommon(in);
        }
        in.endTag(SkinProperty::TYPE_CODE);
        if (property) {
            const QString key = property->key;
            properties[key] = std::move(property);
        }
    }
    transition.read(in);
}

void InterfaceSkin::write(OutStream &out) const
{
    out << name << value << quint32(properties.size());
    for (const auto &entry : properties) {
        out << quint32(entry.second->getKind());
        out.beginTag(SkinProperty::TYPE_CODE, false);
        entry.second->writeCommon(out);
        out.endTag(SkinProperty::TYPE_CODE);
    }
    transition.write(out);
}

void InterfaceSkin::setPropertyValue(const QString &key, const QVariant &newValue)
{
    const auto it = properties.find(key);
    if (it != properties.end())
        it->second->value = newValue;
}

void InterfaceSkinSet::read(InStream &in)
{
    id = qint32(readStreamValue<quint32>(in));
    skins.clear();
    const quint32 count = StreamCount::read(in, "skins");
    for (quint32 i = 0; i < count; ++i) {
        InterfaceSkin skin;
        in.beginTag(InterfaceSkin::TYPE_CODE);
        skin.read(in);
        in.endTag(InterfaceSkin::TYPE_CODE);
        const QString skinName = skin.name;
        skins[skinName] = std::move(skin);
    }
}

void InterfaceSkinSet::write(OutStream &out) const
{
    out << quint32(id) << quint32(skins.size());
    for (const auto &entry : skins) {
        out.beginTag(InterfaceSkin::TYPE_CODE, true);
        entry.second.write(out);
        out.endTag(InterfaceSkin::TYPE_CODE);
    }
}

InterfaceTheme::InterfaceTheme(const InterfaceTheme &o)
    : Archive::ObjectBase(o), name(o.name), image1(o.image1), image2(o.image2), imageTables(o.imageTables),
      propertyKeyIds(o.propertyKeyIds), texts(o.texts), objectProperties(o.objectProperties)
{
    for (const auto &entry : o.skinSets)
        skinSets.emplace(entry.first, std::make_shared<InterfaceSkinSet>(*entry.second));
}

void InterfaceTheme::read(InStream &in)
{
    in >> name;
    image1.read(in);
    image2.read(in);
    for (ImageTable &table : imageTables) {
        table.clear();
        in.beginTag(MAP_TAG);
        const quint32 count = StreamCount::read(in, "theme images");
        for (quint32 i = 0; i < count; ++i) {
            const quint32 key = readStreamValue<quint32>(in);
            // A repeated key keeps its entry and takes the later record.
            table[key].read(in);
        }
        in.endTag(MAP_TAG);
    }

    propertyKeyIds.clear();
    in.beginTag(MAP_TAG);
    const quint32 keyCount = StreamCount::read(in, "skin property keys");
    for (quint32 i = 0; i < keyCount; ++i) {
        SkinPropertyKey key;
        in.beginTag(SkinPropertyKey::TYPE_CODE);
        key.read(in);
        in.endTag(SkinPropertyKey::TYPE_CODE);
        std::set<quint32> &ids = propertyKeyIds[key];
        ids.clear();
        in.beginTag(SET_TAG);
        const quint32 idCount = StreamCount::read(in, "skin property ids");
        for (quint32 j = 0; j < idCount; ++j)
            ids.insert(readStreamValue<quint32>(in));
        in.endTag(SET_TAG);
    }
    in.endTag(MAP_TAG);

    skinSets.clear();
    const quint32 setCount = StreamCount::read(in, "skin sets");
    for (quint32 i = 0; i < setCount; ++i) {
        auto set = std::make_shared<InterfaceSkinSet>();
        in.beginTag(InterfaceSkinSet::TYPE_CODE);
        set->read(in);
        in.endTag(InterfaceSkinSet::TYPE_CODE);
        const qint32 id = set->id;
        skinSets[id] = std::move(set);
    }

    texts.clear();
    const quint32 textCount = StreamCount::read(in, "theme texts");
    for (quint32 i = 0; i < textCount; ++i) {
        const qint32 id = qint32(readStreamValue<quint32>(in));
        texts[id] = readStreamValue<QString>(in);
    }

    objectProperties.clear();
    const quint32 kindCount = StreamCount::read(in, "themed object kinds");
    for (quint32 i = 0; i < kindCount; ++i) {
        const qint32 kind = qint32(readStreamValue<quint32>(in));
        const quint32 nameCount = StreamCount::read(in, "themed object properties");
        for (quint32 j = 0; j < nameCount; ++j) {
            const QString propertyName = readStreamValue<QString>(in);
            const QVariant value = readStreamValue<QVariant>(in);
            // The first value of a repeated name stays.
            objectProperties[kind].emplace(propertyName, value);
        }
    }
}

void InterfaceTheme::write(OutStream &out) const
{
    out << name;
    image1.write(out);
    image2.write(out);
    for (const ImageTable &table : imageTables) {
        out.beginTag(MAP_TAG, true);
        out << quint32(table.size());
        for (const auto &entry : table) {
            out << entry.first;
            entry.second.write(out);
        }
        out.endTag(MAP_TAG);
    }

    out.beginTag(MAP_TAG, true);
    out << quint32(propertyKeyIds.size());
    for (const auto &entry : propertyKeyIds) {
        out.beginTag(SkinPropertyKey::TYPE_CODE, false);
        entry.first.write(out);
        out.endTag(SkinPropertyKey::TYPE_CODE);
        out.beginTag(SET_TAG, false);
        out << quint32(entry.second.size());
        for (quint32 id : entry.second)
            out << id;
        out.endTag(SET_TAG);
    }
    out.endTag(MAP_TAG);

    out << quint32(skinSets.size());
    for (const auto &entry : skinSets) {
        out.beginTag(InterfaceSkinSet::TYPE_CODE, true);
        entry.second->write(out);
        out.endTag(InterfaceSkinSet::TYPE_CODE);
    }

    out << quint32(texts.size());
    for (const auto &entry : texts)
        out << quint32(entry.first) << entry.second;

    out << quint32(objectProperties.size());
    for (const auto &kind : objectProperties) {
        out << quint32(kind.first) << quint32(kind.second.size());
        for (const auto &entry : kind.second)
            out << entry.first << entry.second;
    }
}

QVariant InterfaceTheme::propertyValue(qint32 kind, const QString &propertyName) const
{
    const auto names = objectProperties.find(kind);
    if (names == objectProperties.end())
        return QVariant();
    const auto it = names->second.find(propertyName);
    return it == names->second.end() ? QVariant() : it->second;
}

InterfaceSkin *InterfaceTheme::findSkin(qint32 setId, const QString &skinName)
{
    const auto set = skinSets.find(setId);
    if (set == skinSets.end())
        return nullptr;
    const auto skin = set->second->skins.find(skinName);
    return skin == set->second->skins.end() ? nullptr : &skin->second;
}

bool InterfaceTheme::valueToApply(const InterfaceTheme *previousTheme, qint32 kind,
                                  const QString &propertyName, const QVariant &currentValue,
                                  QVariant &newValue) const
{
    newValue = propertyValue(kind, propertyName);
    if (!newValue.isValid())
        return false;
    if (previousTheme) {
        const QVariant previous = previousTheme->propertyValue(kind, propertyName);
        if (!previous.isValid() || previous != currentValue)
            return false;
    }
    return true;
}
