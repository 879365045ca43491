/*
 * Stores an element's owner, its index in the model and the user's labels, and works out option
 * names by laying those labels over the model's. Old streams also hold a whole model element or a
 * set of patch records; the legacy readers copy some range names into labels and park the rest by
 * element id in two tables behind one mutex, which the take functions empty. Names are resolved on
 * demand through fixture, model, element and parameter.
 */
#include "lx_objects/fixture_element.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/fixture.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QMutex>
#include <QMutexLocker>

#include <set>
#include <tuple>

namespace {

using ModelStreams::MAP_TAG;
using ModelStreams::SET_TAG;
using ModelStreams::PAIR_TAG;
constexpr quint32 LEGACY_RECORD_TAG = 129;

// The parameters whose option names older streams turned into labels.
constexpr quint32 LABELLED_PARAMETERS[] = {11, 13, 15, 19};

QMutex &elementLegacyMutex()
{
    static QMutex mutex;
    return mutex;
}

QMap<quint32, FixtureModelElement> &legacyModelElements()
{
    static QMap<quint32, FixtureModelElement> table;
    return table;
}

QMap<quint32, QList<PatchRecord>> &legacyRecords()
{
    static QMap<quint32, QList<PatchRecord>> table;
    return table;
}

// The order of the legacy set: the second word compares signed.
struct LegacyRecordOrder
{
    // Compares the third word before the second, and 0xFFFFFFFF in the second sorts as -1, before
    // 0. All four words take part, so only identical records count as duplicates in the set.
    bool operator()(const PatchRecord &a, const PatchRecord &b) const
    {
        return std::make_tuple(a.first, a.third, qint32(a.second), a.fourth) <
               std::make_tuple(b.first, b.third, qint32(b.second), b.fourth);
    }
};

bool ownFlagsClear(const ParamRange &range)
{
    return range.mode == 0 && !(range.flags & ParamRange::HiddenMarker);
}

// Both legacy readers key by this id, so the parked model element and records of one element can
// be matched.
quint32 readId(InStream &in, const Archive::ObjectBase &object)
{
    const QVariant contextId = in.contextValue(0);
    return contextId.isValid() ? contextId.toUInt() : object.objectId();
}

} // namespace

void FixtureElement::reset()
{
    m_fixtureId = 0xFFFFFFFF;
    m_elementIndex = 0;
    m_labels.clear();
}

void FixtureElement::read(InStream &in)
{
    const quint16 v = in.version();
    in >> m_fixtureId;
    // Both branches below only add or overwrite entries, so earlier labels must go first.
    m_labels.clear();
    if (v < 62) {
        readLegacyModelElement(in);
    } else {
        in >> m_elementIndex;
        in.beginTag(MAP_TAG);
        const quint32 count = StreamCount::read(in, "option labels");
        for (quint32 i = 0; i < count; ++i) {
            LabelKey key;
            // Only the key lies inside the pair tag; its text follows the end tag, and write keeps
            // the same split.
            in.beginTag(PAIR_TAG);
            in >> key.first >> key.second;
            in.endTag(PAIR_TAG);
            m_labels[key] = readStreamValue<QString>(in);
        }
        in.endTag(MAP_TAG);
    }
    // Independent of the branch above: streams below 62 carry this set too, after the model
    // element.
    if (v < 362)
        readLegacyRecordSet(in);
}

void FixtureElement::readLegacyModelElement(InStream &in)
{
    FixtureModelElement element;
    in.beginTag(FixtureModelElement::TYPE_CODE);
    element.read(in);
    in.endTag(FixtureModelElement::TYPE_CODE);
    m_elementIndex = element.index;
    for (quint32 parameter : LABELLED_PARAMETERS) {
        const auto it = element.parameters.constFind(parameter);
        if (it == element.parameters.constEnd())
            continue;
        // The range's position becomes the option index, so skipped ranges still count. If range 1
        // of parameter 11 is hidden, ranges 0 and 2 give the keys (11, 0) and (11, 2).
        for (int i = 0; i < it->ranges.size(); ++i)
            if (ownFlagsClear(it->ranges[i]))
                m_labels[LabelKey(parameter, quint32(i))] = it->ranges[i].name;
    }
    // This object has no fields for the rest of the element, so the whole of it is parked.
    LegacyElementTables::storeModelElement(readId(in, *this), element);
}

void FixtureElement::readLegacyRecordSet(InStream &in)
{
    std::set<PatchRecord, LegacyRecordOrder> records;
    in.beginTag(SET_TAG);
    const quint32 count = StreamCount::read(in, "legacy element records");
    for (quint32 i = 0; i < count; ++i) {
        PatchRecord record;
        in.beginTag(LEGACY_RECORD_TAG);
        in >> record.first >> record.second >> record.third >> record.fourth;
        in.endTag(LEGACY_RECORD_TAG);
        records.insert(record);
    }
    in.endTag(SET_TAG);
    // An empty set is not passed on, as appending it would create an entry with no records.
    if (!records.empty())
        LegacyElementTables::appendRecords(readId(in, *this), QList<PatchRecord>(records.begin(), records.end()));
}

void FixtureElement::write(OutStream &out) const
{
    out << m_fixtureId << m_elementIndex;
    out.beginTag(MAP_TAG, true);
    out << quint32(m_labels.size());
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it) {
        out.beginTag(PAIR_TAG, false);
        out << it.key().first << it.key().second;
        out.endTag(PAIR_TAG);
        out << it.value();
    }
    out.endTag(MAP_TAG);
}

// An option without a label gives an empty string, which getOptionName takes as keeping the
// model's name.
QString FixtureElement::customLabel(quint32 parameter, quint32 optionIndex) const
{
    return m_labels.value(LabelKey(parameter, optionIndex));
}

// Keys sort by parameter first, so one parameter's labels form a single run. With keys (11, 0),
// (11, 3) and (13, 0), parameter 11 yields 0 and 3 and the loop stops at 13.
QMap<quint32, QString> FixtureElement::labelsOf(quint32 parameter) const
{
    QMap<quint32, QString> result;
    for (auto it = m_labels.lowerBound(LabelKey(parameter, 0)); it != m_labels.cend() && it.key().first == parameter;
         ++it)
        result.insert(it.key().second, it.value());
    return result;
}

// Gives empty text when the fixture, model, element, parameter or option cannot be found.
QString FixtureElement::getOptionName(quint32 parameter, quint32 optionIndex, quint32 dbId) const
{
    const auto fixture = Archive::getObject<Fixture>(m_fixtureId, dbId);
    if (!fixture)
        return QString();
    const auto model = Archive::getObject<FixtureModel>(fixture->fixtureModelId(), dbId);
    if (!model || m_elementIndex >= model->elements.size())
        return QString();
    const FixtureModelElement &element = model->elements[m_elementIndex];
    const auto parameterIt = element.parameters.constFind(parameter);
    if (parameterIt == element.parameters.constEnd() || optionIndex >= quint32(parameterIt->ranges.size()))
        return QString();
    const ParamRangeList &options = parameterIt->ranges;
    QString text = options[int(optionIndex)].name;
    // The first renamable option whose name starts the text decides, even if it has no label. With
    // "Red" labelled "Fire", "Red Shake" becomes "Fire Shake".
    for (int renamable : element.optionRanges(parameter)) {
        const QString &prefix = options[renamable].name;
        if (!text.startsWith(prefix))
            continue;
        const QString label = customLabel(parameter, quint32(renamable));
        if (!label.isEmpty())
            text.replace(0, prefix.size(), label);
        break;
    }
    return text;
}

void LegacyElementTables::storeModelElement(quint32 elementId, const FixtureModelElement &element)
{
    QMutexLocker lock(&elementLegacyMutex());
    legacyModelElements()[elementId] = element;
}

QMap<quint32, FixtureModelElement> LegacyElementTables::takeModelElements()
{
    QMutexLocker lock(&elementLegacyMutex());
    QMap<quint32, FixtureModelElement> all;
    all.swap(legacyModelElements());
    return all;
}

// Adds to what is already parked for the id, whereas storeModelElement replaces it.
void LegacyElementTables::appendRecords(quint32 elementId, const QList<PatchRecord> &records)
{
    QMutexLocker lock(&elementLegacyMutex());
    legacyRecords()[elementId].append(records);
}

QMap<quint32, QList<PatchRecord>> LegacyElementTables::takeRecords()
{
    QMutexLocker lock(&elementLegacyMutex());
    QMap<quint32, QList<PatchRecord>> all;
    all.swap(legacyRecords());
    return all;
}
