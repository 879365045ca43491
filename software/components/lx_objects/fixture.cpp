/*
 * Reads, writes and edits a fixture whose elements, patch map and settings come from its model.
 * Reading accepts several stream versions and parks the model header, names and DALI mark of old
 * ones in mutex-guarded tables, which the take functions later empty; writing knows the newest
 * layout alone. The model setters copy settings from the latest model and create or relabel
 * elements. The channel offset queries combine the model's channel counts with the fixture's own
 * patch map.
 */
#include "lx_objects/fixture.h"

#include "lx_objects/model_streams.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::MAP_TAG;

// The name a fixture inherits from its model. changeFixtureModel compares against the same text to
// tell an inherited name from one the user gave, so the setters and that test must share this
// function.
QString modelDisplayName(const FixtureModel &model)
{
    QString name = model.spec.name;
    if (model.spec.legacy)
        name += QLatin1String(FixtureModelSpec::LEGACY_SUFFIX);
    return UserObjectId::withoutLineFeeds(name);
}

// One lock guards both tables below. The function-local statics are built on first use, which C++
// makes thread-safe.
QMutex &fixtureLegacyMutex()
{
    static QMutex mutex;
    return mutex;
}

QMap<quint32, LegacyFixtureTables::Entry> &legacyEntries()
{
    static QMap<quint32, LegacyFixtureTables::Entry> entries;
    return entries;
}

bitvector &legacyDaliSet()
{
    static bitvector set;
    return set;
}

} // namespace

// Before 364 a prefix precedes the settings: a quint32, then either a count byte with that many
// quint32 and quint8 pairs (from 166) or a single byte. These values are read only to move the
// stream on to the settings.
void DaliFixtureProperties::read(InStream &in)
{
    const quint16 v = in.version();
    if (v < 364) {
        readStreamValue<quint32>(in);
        if (v >= 166) {
            const quint8 count = readStreamValue<quint8>(in);
            for (quint8 i = 0; i < count; ++i) {
                readStreamValue<quint32>(in);
                readStreamValue<quint8>(in);
            }
        } else {
            readStreamValue<quint8>(in);
        }
    }
    for (quint8 &setting : settings)
        in >> setting;
    in >> flag;
}

void DaliFixtureProperties::write(OutStream &out) const
{
    for (quint8 setting : settings)
        out << setting;
    out << flag;
}

bool DaliFixtureProperties::operator==(const DaliFixtureProperties &o) const
{
    return std::equal(std::begin(settings), std::end(settings), std::begin(o.settings)) && flag == o.flag;
}

void Fixture::read(InStream &in)
{
    const quint16 v = in.version();
    if (v >= 300) {
        m_userObjectId.readTagged(in);
    } else {
        // The number needs its own statement: the evaluation order of constructor arguments is
        // unspecified, and it must leave the stream before the name. The key in readLegacyNameMap
        // is read first for the same reason.
        const quint16 number = readStreamValue<quint16>(in);
        m_userObjectId = UserObjectId(number, readStreamValue<QString>(in));
    }
    // A caller can supply the fixture's id as context value 0; without it the object's own id keys
    // the legacy tables.
    const QVariant contextId = in.contextValue(0);
    const quint32 readId = contextId.isValid() ? contextId.toUInt() : objectId();
    bool legacyDali = false;
    if (v >= 62) {
        in >> m_fixtureModelId;
    } else {
        in.beginTag(FixtureModelSpec::TYPE_CODE);
        FixtureModelSpec header;
        header.read(in);
        in.endTag(FixtureModelSpec::TYPE_CODE);
        m_dimmerCurve = quint16(header.dimmerCurve);
        legacyDali = header.modelClass == FixtureModel::Dali;
        LegacyFixtureTables::storeHeader(readId, header);
    }
    ModelStreams::readIdList(in, m_elementIds, "fixture elements");
    ModelStreams::readIdList(in, m_visibleElementIds, "visible fixture elements");
    if (v < 62)
        readLegacyNameMap(in);

    m_patchMap.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 entries = StreamCount::read(in, "patch map");
    m_patchMap.reserve(int(entries));
    for (quint32 i = 0; i < entries; ++i) {
        PatchMapEntry entry;
        entry.patchGroup = 256;
        entry.index = 0xFFFF;
        in.beginTag(PatchMapEntry::TYPE_CODE);
        entry.read(in);
        in.endTag(PatchMapEntry::TYPE_CODE);
        m_patchMap.append(entry);
    }
    in.endTag(VECTOR_TAG);

    // Versions 300 to 503 carry one extra quint32 here, dropped so that the fields after it are
    // read from the right place.
    if (v >= 300 && v <= 503)
        readStreamValue<quint32>(in);
    in >> m_fixtureWord;
    if (v >= 62)
        in >> m_fixtureFlagA >> m_fixtureFlagB;
    in >> m_fixtureFlagC;
    if (v >= 62) {
        in >> m_dimmerCurve;
        if (v >= 380) {
            in >> m_daliColourKind;
            // 255 stands for a fixture without DALI properties, so no tag follows. write makes the
            // same test.
            if (m_daliColourKind != 255) {
                in.beginTag(DaliFixtureProperties::TYPE_CODE);
                m_daliProperties.read(in);
                in.endTag(DaliFixtureProperties::TYPE_CODE);
            }
        } else if (readStreamValue<bool>(in)) {
            legacyDali = true;
        }
    }
    // Set by the embedded header below version 62 or by the bool of versions 62 to 379. From 380
    // on it stays false, so the properties are read once at most. The id is recorded because these
    // streams hold no m_daliColourKind.
    if (legacyDali) {
        LegacyFixtureTables::markDali(readId);
        in.beginTag(DaliFixtureProperties::TYPE_CODE);
        m_daliProperties.read(in);
        in.endTag(DaliFixtureProperties::TYPE_CODE);
    }
    if (v >= 300)
        in >> m_fixtureLastWord;
}

// Repeated keys keep the last name. The map is parked under the same id that read uses for the
// header, so both halves meet in one entry.
void Fixture::readLegacyNameMap(InStream &in)
{
    QMap<quint32, QString> names;
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "legacy element names");
    for (quint32 i = 0; i < count; ++i) {
        const quint32 key = readStreamValue<quint32>(in);
        names.insert(key, readStreamValue<QString>(in));
    }
    in.endTag(MAP_TAG);
    const QVariant contextId = in.contextValue(0);
    LegacyFixtureTables::storeNames(contextId.isValid() ? contextId.toUInt() : objectId(), names);
}

// Writes what read expects from version 504 on: no extra word after the patch map and no separate
// DALI bool.
void Fixture::write(OutStream &out) const
{
    m_userObjectId.writeTagged(out);
    out << m_fixtureModelId;
    ModelStreams::writeIdList(out, m_elementIds);
    ModelStreams::writeIdList(out, m_visibleElementIds);
    out.beginTag(VECTOR_TAG, true);
    out << quint32(m_patchMap.size());
    for (const PatchMapEntry &entry : m_patchMap) {
        out.beginTag(PatchMapEntry::TYPE_CODE, false);
        entry.write(out);
        out.endTag(PatchMapEntry::TYPE_CODE);
    }
    out.endTag(VECTOR_TAG);
    out << m_fixtureWord << m_fixtureFlagA << m_fixtureFlagB << m_fixtureFlagC << m_dimmerCurve
        << m_daliColourKind;
    if (m_daliColourKind != 255) {
        out.beginTag(DaliFixtureProperties::TYPE_CODE, false);
        m_daliProperties.write(out);
        out.endTag(DaliFixtureProperties::TYPE_CODE);
    }
    out << m_fixtureLastWord;
}

// Replaces the fixture's own patch map and curve, so changes made to them earlier are lost.
void Fixture::takeModelSettings(const FixtureModel &model)
{
    m_daliColourKind = model.daliColourKind();
    m_patchMap = model.patchMap;
    m_dimmerCurve = quint16(model.spec.dimmerCurve);
}

// Builds the fixture afresh from a model, with one new FixtureElement per model element. The
// fixture must have its ObjectId by now, since each element stores it as its owner. If the model
// is not found, the link is kept and both element lists end up empty.
void Fixture::setFixtureModel(quint32 modelId, quint32 dbId)
{
    m_fixtureModelId = modelId;
    const auto model = Archive::getLatestObject<FixtureModel>(modelId, dbId);
    m_elementIds.clear();
    m_visibleElementIds.clear();
    if (!model)
        return;
    takeModelSettings(*model);
    m_userObjectId.setName(modelDisplayName(*model));
    for (const FixtureModelElement &modelElement : model->elements) {
        auto *element = new FixtureElement;
        element->setOwner(objectId(), modelElement.index);
        Archive::ObjectPtr<Archive::ObjectBase> handle(element, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(FixtureElement::ARRAY_ID, id, handle, dbId);
        // Appending in model order makes a position in this list equal the place in
        // model->elements, which channelOffsetIn relies on.
        m_elementIds.append(id);
        // Hidden elements still count in the channel offsets, so they stay in m_elementIds. Three
        // elements with one hidden give lists of three and two ids.
        if (!modelElement.hasFlag(FixtureModelElement::Hidden))
            m_visibleElementIds.append(id);
    }
}

// Switches the model but keeps the element objects and their ids. A name that is not empty
// survives. The labels are cleared because their keys are parameters and option indexes of the
// previous model.
void Fixture::reassignFixtureModel(quint32 modelId, quint32 dbId)
{
    m_fixtureModelId = modelId;
    const auto model = Archive::getLatestObject<FixtureModel>(modelId, dbId);
    if (model) {
        takeModelSettings(*model);
        if (m_userObjectId.name().isEmpty())
            m_userObjectId.setName(modelDisplayName(*model));
    }
    for (quint32 id : m_elementIds) {
        const Archive::ObjectPtr<FixtureElement> element(Archive::editObject(FixtureElement::ARRAY_ID, id, dbId));
        if (element)
            element->labels().clear();
    }
}

// Empties a name that still equals the old model's, so that reassignFixtureModel fills in the new
// one: "Spot A" on model "Spot A" becomes "Spot B", while "Front" stays. The comparison must come
// first, as the call overwrites m_fixtureModelId.
void Fixture::changeFixtureModel(quint32 modelId, quint32 dbId)
{
    const auto current = Archive::getLatestObject<FixtureModel>(m_fixtureModelId, dbId);
    if (current && m_userObjectId.name() == modelDisplayName(*current))
        m_userObjectId.setName(QString());
    reassignFixtureModel(modelId, dbId);
}

QList<qint32> Fixture::patchGroupIds(quint32 dbId) const
{
    QList<qint32> ids;
    const auto model = Archive::getObject<FixtureModel>(m_fixtureModelId, dbId);
    if (model)
        for (const auto &group : model->patchGroups())
            ids.append(group.first);
    return ids;
}

int Fixture::channelOffset(quint32 elementId, int patchGroup, quint32 dbId) const
{
    return channelOffsetIn(Archive::getObject<FixtureModel>(m_fixtureModelId, dbId).get(), elementId, patchGroup);
}

int Fixture::latestChannelOffset(quint32 elementId, int patchGroup, quint32 dbId) const
{
    return channelOffsetIn(Archive::getLatestObject<FixtureModel>(m_fixtureModelId, dbId).get(), elementId,
                           patchGroup);
}

// Sums the channels of one patch group that lie before the element. Gives -1 when the element is
// not in this fixture, the model is missing or the patch map is too short; 0 is a real offset.
int Fixture::channelOffsetIn(const FixtureModel *model, quint32 elementId, int patchGroup) const
{
    const int i = elementIndex(elementId);
    if (i < 0 || !model)
        return -1;
    const int count = model->elements.size();
    int offset = 0;
    // Without a patch map the elements follow each other in model order: with counts 3, 1 and 2
    // the third starts at 4.
    if (m_patchMap.isEmpty()) {
        for (int j = 0; j < std::min(i, count); ++j)
            offset += model->elements[j].channelCount(patchGroup, true);
        return offset;
    }
    // An element beyond the stored patch map has no place in it.
    if (i >= m_patchMap.size())
        return -1;
    // The map's index values set the order instead. With counts 3, 1 and 2 and indexes 2, 0 and 1,
    // the first element starts at 1 + 2 = 3 and the second at 0.
    const quint16 b = m_patchMap[i].index;
    for (int j = 0; j < std::min(count, m_patchMap.size()); ++j)
        if (m_patchMap[j].index < b)
            offset += model->elements[j].channelCount(patchGroup, true);
    return offset;
}

// Kind 1 is a plain fixture and kind 7 a DALI one, with the colour kind as sub-number. The key has
// room for 16 bits of the ObjectId. Id 0x0102 without DALI gives the value 0x00020101.
FixOrGroupKey Fixture::fixOrGroupKey() const
{
    const quint16 id = quint16(objectId());
    if (m_daliColourKind == 255)
        return FixOrGroupKey(1, id, 0);
    return FixOrGroupKey(7, id, m_daliColourKind);
}

// Header and names arrive in separate calls. Whichever comes first creates the entry, and each
// sets only its own half.
void LegacyFixtureTables::storeHeader(quint32 fixtureId, const FixtureModelSpec &header)
{
    QMutexLocker lock(&fixtureLegacyMutex());
    legacyEntries()[fixtureId].header = header;
}

void LegacyFixtureTables::storeNames(quint32 fixtureId, const QMap<quint32, QString> &names)
{
    QMutexLocker lock(&fixtureLegacyMutex());
    legacyEntries()[fixtureId].names = names;
}

// Swapping with an empty map hands over the contents and clears the table under one lock, so a
// second call returns nothing until more is stored.
QMap<quint32, LegacyFixtureTables::Entry> LegacyFixtureTables::takeAll()
{
    QMutexLocker lock(&fixtureLegacyMutex());
    QMap<quint32, Entry> all;
    all.swap(legacyEntries());
    return all;
}

void LegacyFixtureTables::markDali(quint32 fixtureId)
{
    QMutexLocker lock(&fixtureLegacyMutex());
    legacyDaliSet().setBit(fixtureId, true);
}

// Leaves the bit in place, so ask before takeDaliSet empties the set.
bool LegacyFixtureTables::isDali(quint32 fixtureId)
{
    QMutexLocker lock(&fixtureLegacyMutex());
    return legacyDaliSet().testBit(fixtureId);
}

bitvector LegacyFixtureTables::takeDaliSet()
{
    QMutexLocker lock(&fixtureLegacyMutex());
    bitvector all;
    all.swap(legacyDaliSet());
    return all;
}
