/*
 * Reads and writes an IO module with its nested records, and answers lookups between type numbers
 * and template positions. IoModule::read drives the chain: package, configuration, the two index
 * maps, then the settings. Readers branch on the stream version and give fields that an older
 * stream lacks a default, while the writers have a single layout without branches. A change to
 * that layout therefore needs a matching version branch in the reader, with the same tags and
 * field order on both sides.
 */
#include "lx_objects/io_module.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/clone.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/io_module_variables.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <stdexcept>
#include <string>

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::LIST_TAG;
using ModelStreams::MAP_TAG;
using ModelStreams::SET_TAG;
using ModelStreams::PAIR_TAG;

void readVersion(InStream &in, SoftwareVersion &version)
{
    // Each part travels as 32 bits but is narrowed to a byte, so a stored 258 would arrive as 2.
    quint32 bytes[4] = {};
    in >> bytes[0] >> bytes[1] >> bytes[2] >> bytes[3];
    version = SoftwareVersion(quint8(bytes[0]), quint8(bytes[1]), quint8(bytes[2]), quint8(bytes[3]));
    // A final release carries no number.
    if (version.releaseKind() == SoftwareVersion::FINAL)
        version.release = 0;
}

void writeVersion(OutStream &out, const SoftwareVersion &version)
{
    out << quint32(version.major) << quint32(version.minor) << quint32(version.build) << quint32(version.release);
}

void readStringList(InStream &in, QStringList &list, const char *what)
{
    list.clear();
    in.beginTag(LIST_TAG);
    const quint32 count = StreamCount::read(in, what);
    for (quint32 i = 0; i < count; ++i)
        list.append(readStreamValue<QString>(in));
    in.endTag(LIST_TAG);
}

void writeStringList(OutStream &out, const QStringList &list)
{
    out.beginTag(LIST_TAG, true);
    out << quint32(list.size());
    for (const QString &text : list)
        out << text;
    out.endTag(LIST_TAG);
}

// Fills a vector of records that have a read method of their own. T must be default-constructible,
// because the elements are made first and then read in place, and T::read has to consume any tag
// around the element.
template <class T> void readVector(InStream &in, std::vector<T> &values, const char *what)
{
    values.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, what);
    values.resize(count);
    for (T &value : values)
        value.read(in);
    in.endTag(VECTOR_TAG);
}

template <class T> void writeVector(OutStream &out, const std::vector<T> &values)
{
    out.beginTag(VECTOR_TAG, true);
    out << quint32(values.size());
    for (const T &value : values)
        value.write(out);
    out.endTag(VECTOR_TAG);
}

} // namespace

void IoMContributor::read(InStream &in)
{
    in.beginTag(TYPE_CODE);
    in >> name >> contact;
    // The URL travels as its encoded bytes, matching toEncoded in write, and not as a QUrl value.
    url = QUrl::fromEncoded(readStreamValue<QByteArray>(in));
    in.endTag(TYPE_CODE);
}

void IoMContributor::write(OutStream &out) const
{
    out.beginTag(TYPE_CODE, false);
    out << name << contact << url.toEncoded();
    out.endTag(TYPE_CODE);
}

// Reads the fields without a tag of its own; IoModule::read opens and closes the package tag
// around this call. The author and the contributors bring their own tags.
void IoMPackage::read(InStream &in)
{
    const quint16 v = in.version();
    in >> id;
    readVersion(in, version);
    readVersion(in, ioModuleApiVersion);
    in >> controllerApiVersion >> title >> shortTitle;
    author.read(in);
    readVector(in, contributors, "IO-module contributors");
    in >> fileName >> instanceMain;
    // Cleared before the version test, so that an object read a second time keeps nothing from its
    // earlier content when the stream is older than 150. The fields below follow the same pattern.
    moduleMain.clear();
    if (v >= 150)
        in >> moduleMain;
    sources.clear();
    if (v >= 130) {
        in.beginTag(SET_TAG);
        const quint32 count = StreamCount::read(in, "IO-module sources");
        for (quint32 i = 0; i < count; ++i)
            sources.insert(readStreamValue<QString>(in));
        in.endTag(SET_TAG);
    }
    textA.clear();
    textB.clear();
    if (v >= 300)
        in >> textA >> textB;
}

void IoMPackage::write(OutStream &out) const
{
    out << id;
    writeVersion(out, version);
    writeVersion(out, ioModuleApiVersion);
    out << controllerApiVersion << title << shortTitle;
    author.write(out);
    writeVector(out, contributors);
    out << fileName << instanceMain << moduleMain;
    out.beginTag(SET_TAG, true);
    out << quint32(sources.size());
    for (const QString &source : sources)
        out << source;
    out.endTag(SET_TAG);
    out << textA << textB;
}

// Selects the data alternative that belongs to the kind. The old data are lost even if the kind
// stays the same. Kind 1, for example, yields an Integer from 0 to 255 with step 1, while kind 9
// is remembered as 9 but holds no data.
void IoMPropertyEditorTemplate::setEditorKind(quint8 kind)
{
    m_kind = kind;
    switch (kind) {
    case 0:
        m_data = Items();
        break;
    case 1:
        m_data = Integer();
        break;
    case 2:
        m_data = Real();
        break;
    case 3:
        m_data = Text();
        break;
    case 4:
        m_data = Switch();
        break;
    case 5:
        m_data = Line();
        break;
    default:
        m_data = std::monostate();
        break;
    }
}

void IoMPropertyEditorTemplate::read(InStream &in)
{
    // Item values may be of the IO-module variant types.
    registerIoMVariableType();
    const quint16 v = in.version();
    in.beginTag(TYPE_CODE);
    // The kind byte comes first because it decides which fields follow. It also gives the data
    // fresh defaults, which remain in place for fields the stream version lacks.
    setEditorKind(readStreamValue<quint8>(in));
    if (auto *items = std::get_if<Items>(&m_data)) {
        // Three item layouts exist: from 275 a bare count and the fields, from 133 a tagged list
        // of tagged pairs, and before that a tagged map. The default index follows in all three.
        if (v >= 275) {
            const quint32 count = StreamCount::read(in, "IO-module editor items");
            items->items.resize(count);
            for (Item &item : items->items)
                in >> item.text >> item.value;
        } else if (v >= 133) {
            in.beginTag(LIST_TAG);
            const quint32 count = StreamCount::read(in, "IO-module editor items");
            items->items.resize(count);
            for (Item &item : items->items) {
                in.beginTag(PAIR_TAG);
                in >> item.text >> item.value;
                in.endTag(PAIR_TAG);
            }
            in.endTag(LIST_TAG);
        } else {
            // The oldest form kept the items in a map, so they come in key order.
            in.beginTag(MAP_TAG);
            const quint32 count = StreamCount::read(in, "IO-module editor items");
            std::map<QString, QVariant> byText;
            for (quint32 i = 0; i < count; ++i) {
                const QString text = readStreamValue<QString>(in);
                // Text and value are read in separate statements to fix their order. Equal texts
                // merge and the last value wins: B, A, B gives two items, A and then B with its
                // second value.
                byText[text] = readStreamValue<QVariant>(in);
            }
            in.endTag(MAP_TAG);
            for (const auto &entry : byText)
                items->items.push_back({entry.first, entry.second});
        }
        in >> items->defaultIndex;
    } else if (auto *integer = std::get_if<Integer>(&m_data)) {
        in >> integer->minimum >> integer->maximum >> integer->step >> integer->suffix >> integer->intValue;
        // Without these fields the special text stays empty and the base stays 10, as
        // setEditorKind left them.
        if (v >= 169)
            in >> integer->specialValueText;
        if (v >= 463)
            in >> integer->base;
    } else if (auto *real = std::get_if<Real>(&m_data)) {
        in >> real->minimum >> real->maximum >> real->step >> real->suffix >> real->decimals;
        if (v >= 169)
            in >> real->specialValueText;
    } else if (auto *text = std::get_if<Text>(&m_data)) {
        in >> text->text;
    } else if (auto *toggle = std::get_if<Switch>(&m_data)) {
        in >> toggle->switchedOn;
    } else if (auto *line = std::get_if<Line>(&m_data)) {
        in >> line->text >> line->placeholder >> line->validator;
    }
    in.endTag(TYPE_CODE);
}

void IoMPropertyEditorTemplate::write(OutStream &out) const
{
    registerIoMVariableType();
    out.beginTag(TYPE_CODE, false);
    // The byte written comes from m_kind, but the branch below follows the alternative held in
    // m_data. Both must agree, or the reader would expect different fields. With no data held, the
    // kind byte is all that is written between the tags.
    out << m_kind;
    if (const auto *items = std::get_if<Items>(&m_data)) {
        out << quint32(items->items.size());
        for (const Item &item : items->items)
            out << item.text << item.value;
        out << items->defaultIndex;
    } else if (const auto *integer = std::get_if<Integer>(&m_data)) {
        out << integer->minimum << integer->maximum << integer->step << integer->suffix << integer->intValue
            << integer->specialValueText << integer->base;
    } else if (const auto *real = std::get_if<Real>(&m_data)) {
        out << real->minimum << real->maximum << real->step << real->suffix << real->decimals
            << real->specialValueText;
    } else if (const auto *text = std::get_if<Text>(&m_data)) {
        out << text->text;
    } else if (const auto *toggle = std::get_if<Switch>(&m_data)) {
        out << toggle->switchedOn;
    } else if (const auto *line = std::get_if<Line>(&m_data)) {
        out << line->text << line->placeholder << line->validator;
    }
    out.endTag(TYPE_CODE);
}

void IoMPropertyTemplate::read(InStream &in)
{
    const quint16 v = in.version();
    in.beginTag(TYPE_CODE);
    in >> key >> propertyFlags;
    editor.read(in);
    aka.clear();
    if (v >= 127)
        readStringList(in, aka, "IO-module property aliases");
    // False is only provisional for streams before 143: IoMConfiguration::read sets the flag
    // afterwards for properties that belong to templates.
    variablesEnabled = false;
    if (v >= 143)
        in >> variablesEnabled;
    in.endTag(TYPE_CODE);
}

void IoMPropertyTemplate::write(OutStream &out) const
{
    out.beginTag(TYPE_CODE, true);
    out << key << propertyFlags;
    editor.write(out);
    writeStringList(out, aka);
    out << variablesEnabled;
    out.endTag(TYPE_CODE);
}

// The aliases come last and are present from 127 on, the same version that added them to the
// properties read just before.
void IoMTriggerConditionActionTemplate::read(InStream &in)
{
    in.beginTag(TYPE_CODE);
    in >> key >> label;
    readVector(in, properties, "IO-module template properties");
    aka.clear();
    if (in.version() >= 127)
        readStringList(in, aka, "IO-module template aliases");
    in.endTag(TYPE_CODE);
}

void IoMTriggerConditionActionTemplate::write(OutStream &out) const
{
    out.beginTag(TYPE_CODE, true);
    out << key << label;
    writeVector(out, properties);
    writeStringList(out, aka);
    out.endTag(TYPE_CODE);
}

const std::vector<IoMTriggerConditionActionTemplate> &IoMConfiguration::templatesOf(quint32 kind) const
{
    // A static empty vector lets the function return a reference even for a missing kind. Using
    // find also avoids adding an empty entry to the map.
    static const std::vector<IoMTriggerConditionActionTemplate> none;
    const auto it = templates.find(kind);
    return it == templates.end() ? none : it->second;
}

// Reads the fields without a tag of its own, so the caller supplies it. The whole template map
// must be loaded before the last step, which adjusts the properties in it.
void IoMConfiguration::read(InStream &in)
{
    const quint16 v = in.version();
    in >> configName;
    readVector(in, instanceProperties, "IO-module instance properties");
    moduleProperties.clear();
    if (v >= 150)
        readVector(in, moduleProperties, "IO-module module properties");
    templates.clear();
    in.beginTag(MAP_TAG);
    const quint32 kinds = StreamCount::read(in, "IO-module template kinds");
    for (quint32 i = 0; i < kinds; ++i) {
        const quint32 kind = readStreamValue<quint32>(in);
        // Creates the entry for the kind and fills it in place. Since readVector clears first, a
        // kind that occurs twice keeps just its later templates.
        readVector(in, templates[kind], "IO-module templates");
    }
    in.endTag(MAP_TAG);
    triggersCanMatchAnyInstance = false;
    if (v >= 150)
        in >> triggersCanMatchAnyInstance;
    instanceStatusVariables.clear();
    if (v >= 206) {
        in.beginTag(VECTOR_TAG);
        const quint32 count = StreamCount::read(in, "IO-module status variables");
        instanceStatusVariables.resize(count);
        for (IoMInstanceStatusVariable &variable : instanceStatusVariables) {
            in.beginTag(IoMInstanceStatusVariable::TYPE_CODE);
            in >> variable.key >> variable.label >> variable.valueType;
            in.endTag(IoMInstanceStatusVariable::TYPE_CODE);
        }
        in.endTag(VECTOR_TAG);
    }
    configText.clear();
    if (v >= 207)
        in >> configText;
    // Actions of older files accepted captured variables everywhere.
    if (v < 143) {
        // For a stream of version 140, properties under kind 18 become true and those under 16 and
        // 17 false. The instance and module properties lie outside the map and keep the false set
        // by their own read.
        for (auto &kind : templates) {
            for (auto &entry : kind.second) {
                for (auto &property : entry.properties)
                    property.variablesEnabled = kind.first == ACTIONS;
            }
        }
    }
}

void IoMConfiguration::write(OutStream &out) const
{
    out << configName;
    writeVector(out, instanceProperties);
    writeVector(out, moduleProperties);
    out.beginTag(MAP_TAG, true);
    out << quint32(templates.size());
    for (const auto &kind : templates) {
        out << kind.first;
        writeVector(out, kind.second);
    }
    out.endTag(MAP_TAG);
    out << triggersCanMatchAnyInstance;
    out.beginTag(VECTOR_TAG, true);
    out << quint32(instanceStatusVariables.size());
    for (const IoMInstanceStatusVariable &variable : instanceStatusVariables) {
        out.beginTag(IoMInstanceStatusVariable::TYPE_CODE, false);
        out << variable.key << variable.label << variable.valueType;
        out.endTag(IoMInstanceStatusVariable::TYPE_CODE);
    }
    out.endTag(VECTOR_TAG);
    out << configText;
}

// Streams the two numbers alone; callers put the key's tag around them.
void IoMTypeKey::serialize(InStream &in)
{
    in >> kind >> typeNumber;
}

void IoMTypeKey::serialize(OutStream &out) const
{
    out << kind << typeNumber;
}

// Restores the module in stream order. The name is consumed even when it is about to be dropped,
// because the package follows directly after it.
void IoModule::read(InStream &in)
{
    registerIoMVariableType();
    const quint16 v = in.version();
    in >> name;
    // Names of older files were not the module's own.
    if (v < 139)
        name.clear();
    in.beginTag(IoMPackage::TYPE_CODE);
    package.read(in);
    in.endTag(IoMPackage::TYPE_CODE);
    in.beginTag(IoMConfiguration::TYPE_CODE);
    configuration.read(in);
    in.endTag(IoMConfiguration::TYPE_CODE);

    // Maps a type key to the position of its template in the configuration's vector for that kind.
    typeIndices.clear();
    in.beginTag(MAP_TAG);
    quint32 count = StreamCount::read(in, "IO-module type indices");
    for (quint32 i = 0; i < count; ++i) {
        IoMTypeKey key;
        in.beginTag(IoMTypeKey::TYPE_CODE);
        key.serialize(in);
        in.endTag(IoMTypeKey::TYPE_CODE);
        typeIndices[key] = readStreamValue<quint16>(in);
    }
    in.endTag(MAP_TAG);

    // The opposite direction, by kind and then template position. If typeIndices holds (17, 40)
    // with 2, the matching entry here is 17, 2 with 40. Both maps are taken as stored and are not
    // compared with each other.
    typeNumbersByIndex.clear();
    in.beginTag(MAP_TAG);
    count = StreamCount::read(in, "IO-module type numbers");
    for (quint32 i = 0; i < count; ++i) {
        auto &numbers = typeNumbersByIndex[readStreamValue<quint32>(in)];
        // Matters when a kind is repeated in the stream: the earlier numbers are dropped and not
        // merged with the later ones.
        numbers.clear();
        in.beginTag(MAP_TAG);
        const quint32 entries = StreamCount::read(in, "IO-module type numbers");
        for (quint32 j = 0; j < entries; ++j) {
            // The index needs a statement of its own. In an assignment C++17 evaluates the right
            // side first, so a combined line would read the number before the index.
            const quint16 index = readStreamValue<quint16>(in);
            numbers[index] = readStreamValue<quint16>(in);
        }
        in.endTag(MAP_TAG);
    }
    in.endTag(MAP_TAG);

    settings.clear();
    if (v >= 150)
        IoModuleStreams::readVariantMap(in, settings, "IO-module settings");
}

void IoModule::write(OutStream &out) const
{
    registerIoMVariableType();
    out << name;
    out.beginTag(IoMPackage::TYPE_CODE, true);
    package.write(out);
    out.endTag(IoMPackage::TYPE_CODE);
    out.beginTag(IoMConfiguration::TYPE_CODE, true);
    configuration.write(out);
    out.endTag(IoMConfiguration::TYPE_CODE);

    out.beginTag(MAP_TAG, true);
    out << quint32(typeIndices.size());
    for (const auto &entry : typeIndices) {
        out.beginTag(IoMTypeKey::TYPE_CODE, false);
        entry.first.serialize(out);
        out.endTag(IoMTypeKey::TYPE_CODE);
        out << entry.second;
    }
    out.endTag(MAP_TAG);

    out.beginTag(MAP_TAG, true);
    out << quint32(typeNumbersByIndex.size());
    for (const auto &kind : typeNumbersByIndex) {
        out << kind.first;
        out.beginTag(MAP_TAG, true);
        out << quint32(kind.second.size());
        for (const auto &entry : kind.second)
            out << entry.first << entry.second;
        out.endTag(MAP_TAG);
    }
    out.endTag(MAP_TAG);

    IoModuleStreams::writeVariantMap(out, settings);
}

IoModule *IoModule::clone() const
{
    return cloneWithoutId(*this);
}

// A missing key gives an invalid QVariant, which looks the same as a stored value that is itself
// invalid.
QVariant IoModule::setting(const QString &key) const
{
    const auto it = settings.find(key);
    return it == settings.end() ? QVariant() : it->second;
}

quint16 IoModule::typeIndexOf(const IoMTypeKey &key) const
{
    const auto it = typeIndices.find(key);
    return it == typeIndices.end() ? UNKNOWN : it->second;
}

// Either level may be missing, the kind or the position, and both cases give UNKNOWN. find is used
// because operator[] would insert and is not available on a const map.
quint16 IoModule::typeNumberOf(quint32 kind, quint16 index) const
{
    const auto numbers = typeNumbersByIndex.find(kind);
    if (numbers == typeNumbersByIndex.end())
        return UNKNOWN;
    const auto it = numbers->second.find(index);
    return it == numbers->second.end() ? UNKNOWN : it->second;
}

// Goes from the type key to a position through typeIndices, and from there to the template's key.
// With (17, 40) stored as 2, the result is the key of the third template of kind 17.
QString IoModule::templateKeyOf(const IoMTypeKey &key) const
{
    const auto it = typeIndices.find(key);
    if (it == typeIndices.end())
        throw std::out_of_range("Unknown IO-module type " + std::to_string(key.kind) + "/" +
                                std::to_string(key.typeNumber));
    const auto &list = configuration.templatesOf(key.kind);
    // The position comes from the stream and may lie past the end of the vector: position 3 with
    // three templates throws. A kind without templates yields an empty list, so any position
    // throws.
    if (it->second >= list.size())
        throw std::out_of_range("IO-module type " + std::to_string(key.kind) + "/" +
                                std::to_string(key.typeNumber) + " names template " +
                                std::to_string(it->second) + " of " + std::to_string(list.size()));
    return list[it->second].key;
}
