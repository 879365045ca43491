/*
 * Turns colours, intensities and colour temperatures given as bytes into edits of the live Editor,
 * and reads the Editor's levels back as bytes. Levels travel as fractions in which 65536 is full.
 * The direct colour side works by function name: a rebuild gathers the models and functions that
 * share a name, and later reads and writes go through that list. The other side works on five
 * fixed slots, 0 for intensity, 1 to 3 for cyan, magenta and yellow, 4 for colour temperature. Its
 * flags and range indices come from reload, which therefore has to run before a write or a refresh
 * can reflect the selection.
 */
#include "lx_engine/editor/colour_editors.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/function.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

namespace {

constexpr Archive::ArrayId COLOUREDIT_FUNCTION_ARRAY = 1;

// Functions 1 to 3 are shown as red, green and blue but hold the complement as their level, so
// readers and writers both take 65536 minus the level. Full red, 255, is written as 0.
bool colourEditInverted(int functionId)
{
    return functionId >= 1 && functionId <= 3;
}

// The model's own hue table name wins, then the fixed names of functions 1 to 3, then the name of
// the function object. The result is empty if none of these gives one; a null model is allowed.
QString colourEditFunctionName(const FixtureModel *model, quint32 functionId)
{
    QString name = model ? model->hueTableName(functionId) : QString();
    if (!name.isEmpty())
        return name;
    switch (functionId) {
    case 1: return QStringLiteral("Red");
    case 2: return QStringLiteral("Green");
    case 3: return QStringLiteral("Blue");
    default: break;
    }
    const auto object = Archive::getObject(COLOUREDIT_FUNCTION_ARRAY, functionId, 0);
    const auto *function = dynamic_cast<const Function *>(object.get());
    return function ? function->name() : QString();
}

} // namespace

// Rounds to nearest: 0 gives 0, 128 gives 32897 and 255 gives exactly 65536.
quint32 colourByteToFraction(quint8 byte)
{
    return (quint32(byte) * 65536u + 127u) / 255u;
}

// Undoes colourByteToFraction: 32897 comes back as 128. The product is taken in 64 bits because a
// large fraction times 255 would wrap in 32, and anything above full is capped at 255.
quint8 colourFractionToByte(quint32 fraction)
{
    return quint8(std::min<quint64>(255, (quint64(fraction) * 255u + 32768u) / 65536u));
}

// The editor is borrowed, not owned, and must outlive this object.
DirectColourEditor::DirectColourEditor(Editor *editor) : m_editor(editor) {}

void DirectColourEditor::reload()
{
    // A selection without a common state counts as not enabled. The levels are not read here: the
    // values stay empty until one of the refresh calls.
    const CommonValue<bool> state = m_editor->directColourState();
    if (state.hasValue()) {
        m_enabled = state.value();
        if (m_enabled)
            rebuildFunctions();
        else
            clearFunctions();
    } else {
        m_enabled = false;
        clearFunctions();
    }
    emit editableFunctionsChanged();
}

void DirectColourEditor::reloadCommon()
{
    if (m_enabled)
        refreshFromEdits();
}

void DirectColourEditor::rebuildFunctions()
{
    clearFunctions();
    try {
        // Functions are merged by name over all models, so two models that each have a "Red" share
        // one entry and are set together. Within an entry the map holds one function per model,
        // and emplace keeps the first.
        for (const auto &model : m_editor->directColourFunctions()) {
            const auto fixtureModel = Archive::getObject<FixtureModel>(Archive::ObjectId(model.first), 0);
            for (quint32 functionId : model.second) {
                const QString name = colourEditFunctionName(fixtureModel.get(), functionId);
                auto entry = std::find_if(m_functions.begin(), m_functions.end(),
                                          [&](const Entry &e) { return e.name == name; });
                if (entry == m_functions.end()) {
                    m_functions.push_back(Entry{name, {}});
                    // push_back may move the entries, so the iterator is taken again.
                    entry = m_functions.end() - 1;
                }
                entry->functions.emplace(Archive::ObjectId(model.first), int(functionId));
            }
        }
    } catch (const Archive::archive_exception &) {
    }
}

void DirectColourEditor::clearFunctions()
{
    m_functions.clear();
    m_values.clear();
}

void DirectColourEditor::refreshFromEdits()
{
    ModelFunctionValues table;
    m_editor->collectDirectColourEditValues(table);
    updateValues(table);
}

void DirectColourEditor::refreshFromOutput()
{
    ModelFunctionValues table;
    m_editor->collectDirectColourOutputValues(table);
    updateValues(table);
}

void DirectColourEditor::updateValues(const ModelFunctionValues &table)
{
    for (const Entry &entry : m_functions) {
        CommonValue<quint8> common;
        for (const auto &pair : entry.functions) {
            // A model or function that the table lacks adds nothing to the common value.
            const auto model = table.find(quint32(pair.first));
            if (model == table.end())
                continue;
            const auto values = model->second.find(quint32(pair.second));
            if (values == model->second.end())
                continue;
            // Levels are compared as bytes, so 32897 and 32900 both count as 128. The cap before
            // the subtraction keeps an inverted level above 65536 from wrapping round; it gives 0
            // instead.
            for (quint32 v : values->second)
                common.add(colourFractionToByte(colourEditInverted(pair.second) ? 65536u - std::min(v, 65536u) : v));
        }
        if (common.hasValue())
            m_values[entry.name] = common.value();
        else
            m_values.remove(entry.name);
    }
    emit valuesChanged(m_values);
}

void DirectColourEditor::setValue(const QString &name, quint8 value)
{
    const auto entry =
        std::find_if(m_functions.begin(), m_functions.end(), [&](const Entry &e) { return e.name == name; });
    if (entry == m_functions.end())
        return;
    const quint32 p = colourByteToFraction(value);
    // The answers for all functions are combined, so the levels are read back at most once, after
    // the last write, when any answer has bit 0x1 set.
    int result = 0;
    // The entry is copied: the editor's answer may rebuild the list.
    const std::map<Archive::ObjectId, int> functions = entry->functions;
    for (const auto &pair : functions)
        result |= m_editor->setDirectColourValue(quint32(pair.first), quint32(pair.second),
                                                 colourEditInverted(pair.second) ? 65536u - p : p);
    if (result & 0x1)
        refreshFromEdits();
}

IcmyEditor::IcmyEditor(Editor *editor) : m_editor(editor) {}

void IcmyEditor::reload()
{
    quint32 request = 0;
    // Any DMX element in the selection decides the request, even if DALI elements are selected
    // too. With neither, the request stays 0.
    if (m_editor->dmxSelection().any())
        request = 0x1 | 0x4;
    else if (m_editor->daliSelection().any())
        request = 0x100;
    std::bitset<64> components;
    m_editor->editableComponents(request, components);
    updateEditableComponents(components);
    emit editableFunctionsChanged();
}

void IcmyEditor::updateEditableComponents(const std::bitset<64> &s)
{
    // Colour needs all three of components 1 to 3; a selection with only one or two of them does
    // not count as colour editable.
    m_flags = (s.test(0) ? IntensityEditable : 0) | (s.test(1) && s.test(2) && s.test(3) ? CmyEditable : 0) |
              (s.test(4) ? ColourTemperatureEditable : 0);
    // Picks the first range without a name, or range 0 if all are named or there are none.
    auto unnamed = [this](quint32 f) {
        std::vector<ComponentRange> ranges;
        m_editor->rangesOfComponent(f, ranges);
        for (size_t i = 0; i < ranges.size(); ++i)
            if (ranges[i].name.isEmpty())
                return int(i);
        return 0;
    };
    // Indices of an earlier selection must not linger: -1 marks a component that cannot be edited.
    for (int &index : m_rangeIndex)
        index = -1;
    if (m_flags & IntensityEditable)
        m_rangeIndex[0] = unnamed(0);
    if (m_flags & CmyEditable)
        for (quint32 f = 1; f <= 3; ++f)
            m_rangeIndex[f] = unnamed(f);
    if (m_flags & ColourTemperatureEditable)
        m_rangeIndex[4] = unnamed(4);
}

// Names the range of each editable slot and sets no fraction. The setters start from this and fill
// in only the fractions they change.
IcmyValues IcmyEditor::emptyValues() const
{
    IcmyValues values;
    if (m_flags & IntensityEditable)
        values[0].rangeIndex = m_rangeIndex[0];
    if (m_flags & CmyEditable)
        for (int f = 1; f <= 3; ++f)
            values[f].rangeIndex = m_rangeIndex[f];
    if (m_flags & ColourTemperatureEditable)
        values[4].rangeIndex = m_rangeIndex[4];
    return values;
}

int IcmyEditor::apply(const IcmyValues &values)
{
    return m_editor->applyIcmyValues(values, m_flags & CmyEditable, m_flags & ColourTemperatureEditable);
}

int IcmyEditor::setColour(const RGBData &colour)
{
    IcmyValues values = emptyValues();
    quint32 r = colour.red, g = colour.green, b = colour.blue;
    // With intensity editable, the brightest channel becomes the intensity and the colour is
    // scaled up to full. For 128, 64, 0 the intensity is 32897 and the scaled channels are 255,
    // 127, 0, giving cyan 0, magenta 128 and yellow 255 as bytes. Black is not scaled, as that
    // would divide by zero.
    if (m_flags & IntensityEditable) {
        const quint32 m = std::max(r, std::max(g, b));
        const quint32 intensity = (m * 65536u + 128u) / 255u;
        values[0].fraction = qint32(intensity);
        if (intensity != 0) {
            r = (r * 65536u + (intensity + 1) / 2) / intensity;
            g = (g * 65536u + (intensity + 1) / 2) / intensity;
            b = (b * 65536u + (intensity + 1) / 2) / intensity;
        }
    }
    values[1].fraction = qint32(colourByteToFraction(quint8(255 - std::min(r, 255u))));
    values[2].fraction = qint32(colourByteToFraction(quint8(255 - std::min(g, 255u))));
    values[3].fraction = qint32(colourByteToFraction(quint8(255 - std::min(b, 255u))));
    return apply(values);
}

int IcmyEditor::setColourChannels(const RGBData &colour)
{
    IcmyValues values = emptyValues();
    // Takes intensity out of the write, so that fixtures keep their own.
    values[0].rangeIndex = -1;
    const quint8 bytes[3] = {colour.red, colour.green, colour.blue};
    // A function without a fraction keeps its level; it is still written, as
    // playback takes the three colour functions together.
    for (int i = 0; i < 3; ++i)
        if (colour.mask & (1u << i))
            values[i + 1].fraction = qint32(colourByteToFraction(quint8(255 - bytes[i])));
    return apply(values);
}

int IcmyEditor::setIntensity(quint8 value)
{
    IcmyValues values = emptyValues();
    values[0].fraction = qint32(colourByteToFraction(value));
    return apply(values);
}

int IcmyEditor::setColourTemperature(quint8 value)
{
    IcmyValues values = emptyValues();
    values[4].fraction = qint32(colourByteToFraction(value));
    return apply(values);
}

void IcmyEditor::refresh()
{
    std::vector<IcmyValues> records;
    m_editor->collectIcmyValues(records, m_flags & IntensityEditable);
    m_colours.clear();
    m_intensity = CommonValue<quint8>();
    m_layer = CommonValue<int>();
    m_colourTemperature = CommonValue<quint8>();
    // Fractions are signed here; a negative one cast to unsigned would read as full, so it is
    // raised to 0 first.
    auto byte = [](qint32 fraction) { return colourFractionToByte(quint32(std::max(fraction, 0))); };
    for (const IcmyValues &record : records) {
        const bool hasIntensity = record[0].rangeIndex != -1;
        const bool hasTemperature = record[4].rangeIndex != -1;
        if (m_flags & CmyEditable) {
            RGBData colour;
            quint32 channels[3];
            for (int i = 0; i < 3; ++i) {
                channels[i] = 255u - byte(record[i + 1].fraction);
                // Multiplies the intensity back in, the reverse of setColour: at intensity 32897
                // the channels 255 and 127 become 128 and 64 again.
                if (hasIntensity)
                    channels[i] = (quint32(std::max(record[0].fraction, 0)) * channels[i] + 32768u) >> 16;
            }
            colour.red = quint8(channels[0]);
            colour.green = quint8(channels[1]);
            colour.blue = quint8(channels[2]);
            colour.alpha = 255;
            // A record without colour temperature gets the middle value 128.
            colour.temperature = hasTemperature ? byte(record[4].fraction) : 128;
            colour.mask = RGBData::All;
            m_colours.append(colour);
        }
        if (hasIntensity)
            m_intensity.add(byte(record[0].fraction));
        if (hasTemperature)
            m_colourTemperature.add(byte(record[4].fraction));
        // Without intensity, the layer is taken from the cyan slot.
        m_layer.add(hasIntensity ? record[0].layer : record[1].layer);
    }
    emit valuesChanged();
}
