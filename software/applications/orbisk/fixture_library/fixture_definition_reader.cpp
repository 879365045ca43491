/*
 * Reads the text definition of a fixture into a FixtureModel, and the simpler lists of
 * manufacturers and functions into callbacks. Each prepared line goes to Reader::line, which hands
 * it to a continued list or splits it at the equals sign and acts on the keyword; what is known so
 * far lives in one FixtureParseState. A parameter is held back until a later keyword or the end of
 * input commits it, because its type, ranges and defaults follow on lines of their own.
 * closeElement then completes the element, and finish adds geometry and size before the final
 * validation. The first error ends the reading and is returned as text beside the model.
 */
#include "orbisk/fixture_library/fixture_definition_reader.h"

#include "orbisk/fixture_library/fixture_parse_state.h"
#include "orbisk/fixture_library/fixture_text_lines.h"

#include "lx_objects/fixture_keywords.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QRegularExpression>

namespace {

// The values are compared with the number that FixtureKeywords::findKeyword returns, so the order
// here must match its table. Inserting or moving an entry on one side alone makes keywords act as
// their neighbours.
enum Keyword
{
    KwComment,
    KwVersion,
    KwCount,
    KwFixture,
    KwManuId,
    KwModelId,
    KwModeId,
    KwEstaId,
    KwRdmModelId,
    KwRdmModeId,
    KwRdmKey,
    KwAliasId,
    KwUuid,
    KwClass,
    KwStandard,
    KwElement,
    KwHidden,
    KwDimensions,
    KwElementCount,
    KwDimmerCurve,
    KwOutput,
    KwPatchGroup,
    KwParameter,
    KwMovement,
    KwDeflection,
    KwOffset,
    KwDefault,
    KwHighlight,
    KwCrossfade,
    KwType,
    KwRange,
    KwGeometry,
    KwPatchMap,
    KwConstant,
    KwShape,
    KwInvertIntensity,
    KwWhiteMode,
    KwPersonality,
    KwGenerator,
    KwHueParams,
    KwHueTable,
    KwHueWhite,
    KwDuplicate,
    KwName,
    KwYoke,
    KwPatchDirection,
};

// Limits for the value after it is multiplied by 10, so the file may give 4 to 1024. The error
// message shows the multiplied limits.
constexpr int MIN_DIMENSION = 40;
constexpr int MAX_DIMENSION = 10240;
constexpr int MAX_HUE_TABLES = 10;
constexpr int MAX_PATCH_GROUPS = 256;

// Compiled once per process and shared by every reading.
struct Patterns
{
    QRegularExpression pair{QStringLiteral("(\\d+)x(\\d+)")};
    QRegularExpression version{QStringLiteral("(\\d+).(\\d+)")};
    QRegularExpression rdmKey{QStringLiteral("^[0-9a-fA-F]{1,4},[0-9a-fA-F]{1,4},[0-9a-fA-F]{1,4}$")};
    QRegularExpression whiteSpace{QStringLiteral("\\s")};
    QRegularExpression point{QStringLiteral("\\((-?(?:\\d*.)\\d*),(-?(?:\\d*.)\\d*)\\)")};
    // Needs at least one comma, so a lone number is not a list. Numbers may be left out, and a
    // closing backslash, kept out of the capture, announces another line. A comma just before the
    // backslash leaves an empty last field, which counts as a position when the capture is split.
    QRegularExpression list{QStringLiteral("^\\s*((?:(?:\\d+)?,\\s*)+(?:\\d+)?)\\\\?$")};
    QRegularExpression plainList{QStringLiteral("^\\s*((?:(?:\\d+)?,\\s*)+(?:\\d+)?)$")};
    // Matches "Lamps = 12" as well as "Lamps = 12; ESTAId = 1a2b". The name is captured lazily, so
    // the spaces before the equals sign stay out of it.
    QRegularExpression manufacturer{QStringLiteral(
        "^(?<name>.+?)\\s*=\\s*(?<id>\\d+)(?:\\s*;\\s*ESTAId\\s*=\\s*(?<esta>[0-9a-fA-F]+))?$")};
    QRegularExpression function;

    Patterns()
    {
        // The accepted letters come from the same string that readFunctionLines searches for the
        // letter's position, which keeps the two in step.
        function.setPattern(QStringLiteral("^\\s*(.+?)\\s*=\\s*([%1])\\s*$").arg(FixtureKeywords::categoryLetter(9)));
    }
};

const Patterns &patterns()
{
    static const Patterns p;
    return p;
}

// Removes the suffix once, and only at the end; other names pass unchanged.
QString withoutLegacySuffix(QString name)
{
    const QLatin1String suffix(FixtureModelSpec::LEGACY_SUFFIX);
    if (name.endsWith(suffix))
        name.chop(suffix.size());
    return name;
}

// Lives for one definition. The state and the error are public because readFixtureDefinition
// counts the lines and takes the model out of the state at the end.
class Reader
{
public:
    explicit Reader(const ReaderServices &services) : s(services) {}

    bool line(const QString &text);
    bool finish();

    FixtureParseState s;
    QString error;

private:
    bool fail(const char *text)
    {
        error = libraryTr(text).arg(s.line);
        return false;
    }
    bool failWith(const char *text, const QString &arg)
    {
        error = libraryTr(text).arg(s.line).arg(arg);
        return false;
    }

    bool keyword(const QString &text);
    bool commitParameter();
    bool openImplicitly();
    void advance(int channels);
    bool rdm(int keyword, const QString &value);
    bool alias(const QString &value);
    bool patchGroup(const QString &value);
    bool range(const QString &value);
    bool geometryPoints(const QString &value);
    bool patchMapLine(const QString &text);
    bool hueParams(const QString &value);
    bool hueTableLine(const QString &text);
    bool hueWhite(const QString &value);
    bool duplicate(const QString &value);
    void addRdm(const RdmKey &key) { s.model.spec.rdmKeys.insert(key); }
};

// Continuations are tested first, so a line after a closing backslash is never looked up as a
// keyword. The geometry flag is cleared before its line is read, while the patch map and hue table
// readers set their own flag anew from each line.
bool Reader::line(const QString &text)
{
    if (s.geometryContinues) {
        s.geometryContinues = false;
        return geometryPoints(text);
    }
    if (s.patchMapContinues)
        return patchMapLine(text);
    if (s.hueTableContinues)
        return hueTableLine(text);
    return keyword(text);
}

// Keeps two counts in step: the next free channel of the element and the channel count of its
// latest patch point. Without a patch point only the first one moves.
void Reader::advance(int channels)
{
    s.channel = quint16(s.channel + channels);
    if (!s.element.patchPoints.isEmpty())
        s.element.patchPoints.last().channelCount = quint16(s.element.patchPoints.last().channelCount + channels);
}

// Moves the held-back parameter into the element, notes its function for the colour completion and
// advances by its width. It must run before the next offset is taken or a new patch group begins:
// a 16-bit parameter at offset 0 puts the next one at 2. Without a pending parameter it succeeds
// and does nothing.
bool Reader::commitParameter()
{
    if (!s.parameterPending)
        return true;
    s.parameterPending = false;
    Parameter p = s.parameter;
    const quint32 function = s.parameterFunction;
    if (!p.validate(function, error))
        return false;
    // Without a highlight line the default value serves as highlight, except for Intensity, which
    // gets full scale further down. The separate flag lets a given highlight of 0 count as given.
    if (!s.highlightGiven)
        p.highlight = p.defaultValue;
    const QString name = s.functionName(function);
    if (s.element.parameters.contains(function)) {
        error = libraryTr("Duplicate parameter '%1'").arg(name);
        return false;
    }
    auto &c = s.colours;
    if (name == QLatin1String("Intensity")) {
        c.intensity = true;
        if (p.type == Parameter::Htp16)
            c.intensity16 = true;
        if (!s.highlightGiven)
            p.highlight = c.intensity16 ? 0xFFFF : 0xFF;
    } else if (name == QLatin1String("Colour Temperature")) {
        c.colourTemperature = true;
    } else if (name == QLatin1String("Cyan") || name == QLatin1String("Magenta") || name == QLatin1String("Yellow")) {
        (name == QLatin1String("Cyan") ? c.cyan : name == QLatin1String("Magenta") ? c.magenta : c.yellow) = true;
        // One 16-bit colour is enough; closeElement then makes a generated Intensity 16-bit too.
        if (p.type == Parameter::Ltp16)
            c.cmy16 = true;
    } else if (name == QLatin1String("White")) {
        c.white = true;
    } else if (name == QLatin1String("Warm White")) {
        c.warmWhite = true;
    } else if (name == QLatin1String("Cool White")) {
        c.coolWhite = true;
    } else if (name == QLatin1String("Amber")) {
        c.amber = true;
    } else if (name == QLatin1String("Hue")) {
        c.hue = true;
    } else if (name == QLatin1String("Saturation")) {
        c.saturation = true;
    } else if (name == QLatin1String("Brightness")) {
        c.brightness = true;
    }
    s.element.parameters.insert(function, p);
    advance(p.isSixteenBit() ? 2 : 1);
    // Clears the scratch parameter so that ranges, defaults and type do not carry over to the next
    // one.
    s.parameter.clear();
    s.parameterFunction = NO_FUNCTION;
    s.highlightGiven = false;
    return true;
}

// Prepares for anything that occupies channels. A file without an element line gets a default
// element, and an element without a patchgroup line continues in the last group of the element
// before it, starting with 0 channels. The pending parameter is committed last, when its patch
// point exists to be counted in.
bool Reader::openImplicitly()
{
    if (!s.elementOpen) {
        s.element.name = QStringLiteral("default element");
        s.elementOpen = true;
    }
    if (s.element.patchPoints.isEmpty() && !s.model.elements.isEmpty()) {
        const auto &last = s.model.elements.last();
        if (!last.patchPoints.isEmpty())
            s.element.patchPoints.append({last.patchPoints.last().patchGroup, 0});
    }
    return commitParameter();
}

bool Reader::keyword(const QString &text)
{
    // Splits at the first equals sign, so the value itself may contain others.
    const int equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return fail("Unrecognised keyword at line %1");
    const QString word = text.left(equals).trimmed();
    const QString value = text.mid(equals + 1).trimmed();
    const int kw = FixtureKeywords::findKeyword(word);
    // These three are found in the keyword table but have no meaning in a definition, so they are
    // refused like unknown words.
    if (kw < 0 || kw == KwStandard || kw == KwPatchDirection || kw == KwComment)
        return fail("Unrecognised keyword at line %1");

    // This first switch checks order only: these keywords need a fixture line, or a patch group,
    // before them. The second switch does the work and can rely on that.
    switch (kw) {
    case KwManuId: case KwModelId: case KwModeId: case KwEstaId: case KwRdmModelId: case KwRdmModeId:
    case KwRdmKey: case KwAliasId: case KwClass: case KwElement: case KwDimensions: case KwDimmerCurve:
    case KwPatchGroup: case KwShape: case KwName: case KwYoke:
        if (!s.fixtureSeen)
            return failWith("Line %1: %2 keyword found before fixture keyword", word);
        break;
    case KwParameter: case KwPatchMap: case KwConstant: case KwHueParams: case KwDuplicate:
        if (s.patchGroup == PatchPointData::UNSET_GROUP)
            return failWith("Line %1: %2 keyword found before patchgroup keyword", word);
        break;
    default:
        break;
    }

    bool numberOk = false;
    // Text that is not a number gives 0. Only the version keyword looks at numberOk; the other
    // users take the 0, and those that cast to 16 bits keep the low part, so 65537 becomes 1.
    const uint number = value.toUInt(&numberOk);
    FixtureModelSpec &spec = s.model.spec;

    switch (kw) {
    case KwVersion:
        if (!numberOk || number > 4)
            return failWith("Line %1: Unsupported syntax version: %2", value);
        return true;
    // Accepted without effect, so files that carry them still load.
    case KwCount: case KwOutput: case KwMovement:
        return true;
    case KwFixture:
        if (s.fixtureSeen)
            return fail("Line %1: Duplicate fixture keyword found");
        s.fixtureSeen = true;
        spec.name = withoutLegacySuffix(value);
        return true;
    case KwManuId: {
        spec.key.setManufacturerId(quint16(number & 0x7FFF));
        const FixtureLibraryTypes::Manufacturer *m =
            s.services.manufacturer ? s.services.manufacturer(quint16(number)) : nullptr;
        if (m) {
            s.defaultEstaId = m->estaId;
            // readManufacturerLines stores 0xFFFF when a line has no ESTA id. With a real id the
            // RDM sequence can begin at rdmmodelid, without an estaid line.
            if (m->estaId != 0xFFFF) {
                s.pendingRdm.estaId = m->estaId;
                s.rdmState = 1;
            }
        }
        return true;
    }
    case KwModelId: {
        // Read as 64 bits so that a number too large for uint meets the range check; number would
        // hold 0 for 5000000000 and let it pass.
        const qulonglong id = value.toULongLong();
        if (id > FixtureModelKey::NO_MODEL)
            return fail("Line %1: Model id is greater than allowed maximum (1023)");
        spec.key.setModelId(quint16(id));
        // The mode is written again with the model id, so a modeid line that came earlier still
        // counts.
        spec.key.setModeId(s.lastMode);
        return true;
    }
    case KwModeId: {
        const qulonglong id = value.toULongLong();
        if (id > 63)
            return fail("Line %1: Mode id is greater than allowed maximum (63)");
        s.lastMode = quint8(id);
        spec.key.setModeId(s.lastMode);
        return true;
    }
    case KwEstaId: case KwRdmModelId: case KwRdmModeId: case KwRdmKey:
        return rdm(kw, value);
    case KwAliasId:
        return alias(value);
    case KwUuid:
        // Adds the braces when the file leaves them out.
        spec.uuid = QUuid(value.startsWith(QLatin1Char('{')) ? value : QLatin1Char('{') + value + QLatin1Char('}'));
        return true;
    case KwClass: {
        const int row = FixtureKeywords::modelClassFromKeyword(value);
        if (row >= FixtureKeywords::MODEL_CLASS_COUNT)
            return fail("Line %1: Invalid model class");
        spec.modelClass = row;
        if (row == FixtureModel::Fountain)
            spec.shape = 0;
        // These classes default to 600 by 600, the same as a dimensions line of 60x60. A
        // dimensions line wins whether it comes before the class or after it.
        if ((row == 5 || row == 6 || row == 7) && !s.dimensionsGiven)
            s.dimX = s.dimY = 600;
        return true;
    }
    case KwElement: {
        // Must be read before commitParameter, which clears the flag. It tells an element with a
        // parameter waiting, which is closed here, from one without, which merely takes the new
        // name: two element lines in a row leave one element with the second name.
        const bool hadPending = s.parameterPending;
        if (!commitParameter())
            return false;
        if (s.elementOpen && hadPending) {
            if (!closeElement(s, error))
                return false;
            // Offsets count from the start of each element.
            s.channel = 0;
        }
        s.element.name = value;
        s.elementOpen = true;
        s.parameterPending = false;
        return true;
    }
    case KwHidden:
        if (!s.elementOpen)
            return failWith("Line %1: %2 keyword found before element keyword", word);
        s.element.flags |= FixtureModelElement::Hidden;
        return true;
    case KwDimensions: {
        const QRegularExpressionMatch m = patterns().pair.match(value);
        if (!m.hasMatch())
            return true;
        const qulonglong x = m.captured(1).toULongLong() * 10, y = m.captured(2).toULongLong() * 10;
        // The digit limit catches numbers whose product with 10 would wrap around and could land
        // within the limits. For 36x18 the stored size is 360 by 180.
        const auto outOfRange = [&](const QString &digits, qulonglong v) {
            return digits.size() > 6 || v < MIN_DIMENSION || v > MAX_DIMENSION;
        };
        const char *message = outOfRange(m.captured(1), x) ? "Line %1: X dimension should be between %2 and %3"
                              : outOfRange(m.captured(2), y) ? "Line %1: Y dimension should be between %2 and %3"
                                                             : nullptr;
        if (message) {
            error = libraryTr(message).arg(s.line).arg(MIN_DIMENSION).arg(MAX_DIMENSION);
            return false;
        }
        s.dimX = quint16(x);
        s.dimY = quint16(y);
        s.dimensionsGiven = true;
        return true;
    }
    case KwElementCount:
        if (!s.elementOpen)
            return failWith("Line %1: %2 keyword found before element keyword", word);
        if (!commitParameter())
            return false;
        // Clamped so that the conversion to int cannot turn negative: 3000000000 becomes
        // 2147483647, which closeElement then rejects as too many. The pending parameter was
        // committed just before, as the copies must include it.
        s.elementCount = int(qMin<uint>(number, 0x7FFFFFFF));
        if (!closeElement(s, error))
            return false;
        s.channel = 0;
        // Tells finish and the next element line that nothing is left to close.
        s.elementOpen = false;
        return true;
    case KwDimmerCurve: {
        const int row = FixtureKeywords::dimmerCurveFromKeyword(value);
        if (row >= FixtureKeywords::DIMMER_CURVE_COUNT)
            return fail("Line %1: Invalid dimmer curve");
        spec.dimmerCurve = row;
        return true;
    }
    case KwPatchGroup:
        return patchGroup(value);
    case KwParameter: {
        // Commits the previous parameter first; only then does s.channel point past it and give
        // the right offset for this one.
        if (!openImplicitly())
            return false;
        const quint16 function = findFunctionIndex(value, *s.services.functionIndex);
        if (function == NO_FUNCTION)
            return failWith("Line %1: %2 is not a recognised function name", value);
        s.parameterFunction = function;
        s.parameter.offset = s.channel;
        // Intensity takes the curve known at this moment, so a dimmercurve line has to come before
        // the parameter to affect it.
        if (s.functionName(function) == QLatin1String("Intensity"))
            s.parameter.dimmerCurve = quint16(spec.dimmerCurve);
        s.parameterPending = true;
        return true;
    }
    case KwDeflection: case KwOffset: {
        // Both keywords refer to the parameter being read, which must be Pan or Tilt, but the
        // value is stored on the element. Once a parameter is committed, parameterFunction is
        // NO_FUNCTION again.
        const QString name = s.functionName(s.parameterFunction);
        const bool pan = name == QLatin1String("Pan");
        if (!pan && name != QLatin1String("Tilt"))
            return failWith(kw == KwDeflection ? "Line %1: deflection keyword is not allowed in function %2"
                                               : "Line %1: offset keyword is not allowed in function %2",
                            name);
        quint16 &field = kw == KwDeflection ? (pan ? s.element.panDeflection : s.element.tiltDeflection)
                                            : (pan ? s.element.panOffset : s.element.tiltOffset);
        field = quint16(number);
        return true;
    }
    case KwDefault:
        s.parameter.defaultValue = quint16(number);
        return true;
    case KwHighlight:
        s.parameter.highlight = quint16(number);
        s.highlightGiven = true;
        return true;
    case KwCrossfade:
        if (value == QLatin1String("linear"))
            s.parameter.crossfade = 1;
        else if (value == QLatin1String("snap"))
            s.parameter.crossfade = 2;
        else
            return fail("Line %1: Invalid crossfade type");
        return true;
    case KwType: {
        const int row = FixtureKeywords::parameterTypeFromKeyword(value);
        if (row >= FixtureKeywords::PARAMETER_TYPE_COUNT)
            return fail("Line %1: Invalid parameter type");
        s.parameter.type = row;
        return true;
    }
    case KwRange:
        return range(value);
    case KwGeometry: {
        // Two notations are accepted: a grid such as 12x4, or points in brackets. If a file gives
        // both, finish uses the points.
        s.geometryGiven = true;
        const QRegularExpressionMatch m = patterns().pair.match(value);
        if (m.hasMatch()) {
            s.gridColumns = int(qMin<qulonglong>(m.captured(1).toULongLong(), 0x7FFFFFFF));
            s.gridRows = int(qMin<qulonglong>(m.captured(2).toULongLong(), 0x7FFFFFFF));
            return true;
        }
        if (!geometryPoints(value))
            return false;
        s.geometryContinues = value.endsWith(QLatin1Char('\\'));
        return true;
    }
    case KwPatchMap:
        return patchMapLine(value);
    case KwConstant:
        // Commits the pending parameter so that the constant lands on the channel after it, then
        // takes one channel for itself. Only the low byte of the value is kept.
        if (!openImplicitly())
            return false;
        s.element.constantChannels.append({s.channel, quint8(number)});
        advance(1);
        return true;
    case KwShape: {
        const int row = FixtureKeywords::shapeFromKeyword(value);
        if (row >= FixtureKeywords::SHAPE_COUNT)
            return fail("Line %1: Invalid element shape");
        spec.shape = row;
        return true;
    }
    case KwInvertIntensity:
        s.element.flags |= FixtureModelElement::InvertIntensity;
        return true;
    // Balanced is valid but sets neither flag, which makes it the same as leaving the keyword out.
    case KwWhiteMode:
        if (value == QLatin1String("subtractive"))
            s.element.flags |= FixtureModelElement::WhiteSubtractive;
        else if (value == QLatin1String("additive"))
            s.element.flags |= FixtureModelElement::WhiteAdditive;
        else if (value != QLatin1String("balanced")) {
            error = libraryTr("Line %1: Invalid white_mode").arg(s.line) + QStringLiteral(" \"") + value + QLatin1Char('"');
            return false;
        }
        return true;
    case KwPersonality:
        spec.personality = quint16(number);
        return true;
    case KwGenerator: {
        const QRegularExpressionMatch m = patterns().version.match(value);
        // Packs the major number into the high byte: 4.2 becomes 4 * 256 + 2 = 1026. A value that
        // does not match is ignored.
        if (m.hasMatch())
            spec.generator = quint16((m.captured(1).toUInt() << 8) | m.captured(2).toUInt());
        return true;
    }
    case KwHueParams:
        return hueParams(value);
    case KwHueTable:
        // The tables are created by hueparams, so there is nothing to fill before that line.
        if (!(s.element.flags & FixtureModelElement::HueTableElement))
            return fail("Line %1: huetable keyword without hueparams keyword");
        s.hueTableContinues = true;
        return hueTableLine(value);
    case KwHueWhite:
        if (!(s.element.flags & FixtureModelElement::HueTableElement))
            return fail("Line %1: huetable keyword without hueparams keyword");
        return hueWhite(value);
    case KwDuplicate:
        return duplicate(value);
    case KwName:
        spec.name = withoutLegacySuffix(value);
        return true;
    case KwYoke:
        spec.modelClass = 5;
        return true;
    default:
        return fail("Unrecognised keyword at line %1");
    }
}

// Builds RDM keys from hexadecimal values in three steps tracked by rdmState: at 0 no ESTA id is
// set, at 1 it is known, at 2 the model is known and a mode may follow. The rdmkey form gives all
// three parts at once and leaves a started sequence alone.
bool Reader::rdm(int kw, const QString &value)
{
    const uint number = value.toUInt(nullptr, 16);
    RdmKey &p = s.pendingRdm;
    switch (kw) {
    case KwEstaId:
        // A model without a mode line is still a key; it is stored with personality 0 before the
        // new ESTA id overwrites it.
        if (s.rdmState == 2) {
            RdmKey key = p;
            key.personality = 0;
            addRdm(key);
        }
        p.estaId = quint16(number);
        s.rdmState = 1;
        return true;
    case KwRdmModelId:
        if (s.rdmState != 1)
            return failWith("Line %1: Unexpected %2", QStringLiteral("rdmmodelid"));
        p.rdmModelId = quint16(number);
        s.rdmState = 2;
        return true;
    case KwRdmModeId:
        if (s.rdmState != 2)
            return failWith("Line %1: Unexpected %2", QStringLiteral("rdmmodeid"));
        p.personality = quint8(number);
        addRdm(p);
        p = RdmKey();
        s.rdmState = 0;
        // The manufacturer's ESTA id is put back after a finished key, so the next rdmmodelid can
        // follow directly.
        if (s.defaultEstaId != -1) {
            p.estaId = quint16(s.defaultEstaId);
            s.rdmState = 1;
        }
        return true;
    default: {
        if (!patterns().rdmKey.match(value).hasMatch())
            return fail("Line %1: Badly formed rdmkey");
        const QStringList parts = value.split(QLatin1Char(','));
        RdmKey key;
        key.estaId = quint16(parts[0].toUInt(nullptr, 16));
        key.rdmModelId = quint16(parts[1].toUInt(nullptr, 16));
        key.personality = quint8(parts[2].toUInt(nullptr, 16));
        addRdm(key);
        return true;
    }
    }
}

// Replaces the whole model with a copy of the one it refers to and gives it the custom model key.
// Name, uuid, shape and element size survive; whatever else earlier lines put into the model is
// lost, while later lines build on the copied content.
bool Reader::alias(const QString &value)
{
    FixtureModelKey key;
    if (!FixtureModelKey::fromString(value, key))
        return fail("Line %1: Invalid Alias ID");
    const FixtureModel *base = s.services.model ? s.services.model(key) : nullptr;
    FixtureModelKey newer;
    if (!base && FixtureModelKey::isGenericKey(key, newer))
        base = s.services.model(newer);
    if (!base)
        return fail("Line %1: Alias is based on a fixture that is not present");
    // A real copy is needed, since the next assignment overwrites s.model and its spec.
    const FixtureModelSpec own = s.model.spec;
    s.model = *base;
    FixtureModelSpec &spec = s.model.spec;
    spec.name = own.name;
    spec.uuid = own.uuid;
    spec.shape = own.shape;
    spec.setElementSize(own.elementWidth, own.elementHeight);
    spec.key = FixtureModelKey::customModelKey();
    return true;
}

// Selects the group for the channels that follow and gives the element a new patch point with 0
// channels. The pending parameter is committed first because its channels belong to the group
// being left.
bool Reader::patchGroup(const QString &value)
{
    if (!commitParameter())
        return false;
    QMap<quint32, QString> &names = s.model.patchGroupNames;
    quint32 id = 0;
    const bool fixture = value == FixtureKeywords::patchGroupKeyword(1);
    if (fixture || value == FixtureKeywords::patchGroupKeyword(0)) {
        id = fixture ? 1 : 0;
        // The two keyword groups have fixed ids, 1 for fixture and 0 for intensity. Each can be
        // named once, and not after a custom group has taken its id.
        if (!names.value(id).isEmpty())
            return fail("Line %1: Invalid patch group");
        names[id] = fixture ? libraryTr("Fixture") : libraryTr("Intensity");
    } else {
        bool found = false;
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            if (it.value() == value) {
                id = it.key();
                found = true;
                break;
            }
        }
        if (!found) {
            // New groups take the number after the highest one: with 0 and 1 in use the next is 2.
            // A first custom group gets 0.
            id = names.isEmpty() ? 0 : names.lastKey() + 1;
            if (names.size() >= MAX_PATCH_GROUPS || id >= quint32(MAX_PATCH_GROUPS))
                return failWith("Line %1: Patch point %2 not found", value);
            names[id] = value;
        }
    }
    s.patchGroup = id;
    const auto &points = s.element.patchPoints;
    if (points.size() >= 2) {
        // Compares with every point but the last. After groups 0 and 1, another 1 is accepted and
        // a return to 0 is refused.
        for (int i = 0; i + 1 < points.size(); ++i) {
            if (points[i].patchGroup == qint32(id))
                return fail("Line %1: Non-adjacent multiple patchgroups of the same name are not allowed");
        }
    }
    s.element.patchPoints.append({qint32(id), 0});
    return true;
}

// Takes "low,name", "low,high,name", "low,high,modifier" or "low,high,name,modifier" and adds the
// range to the parameter being read. Limits must fit in 16 bits. A third field that stands alone
// counts as a name unless it is the proportional modifier.
bool Reader::range(const QString &value)
{
    const QStringList fields = value.split(QLatin1Char(','));
    auto bad = [&] { return fail("Line %1: Invalid parameter range"); };
    if (fields.size() < 2 || fields.size() > 4)
        return bad();
    ParamRange r;
    bool ok = false;
    r.low = fields[0].trimmed().toUShort(&ok);
    if (!ok)
        return bad();
    if (fields.size() == 2) {
        r.high = r.low;
        r.flags = ParamRange::SingleValue;
        r.name = fields[1].trimmed();
    } else {
        r.high = fields[1].trimmed().toUShort(&ok);
        if (!ok)
            return bad();
        // Stored limits are in rising order; the flag remembers the direction, so 255,0 becomes 0
        // to 255 with Inverted.
        if (r.high < r.low) {
            std::swap(r.low, r.high);
            r.flags |= ParamRange::Inverted;
        }
        const QString third = fields[2].trimmed();
        if (fields.size() == 3) {
            if (third == FixtureKeywords::rangeModifierKeyword(0))
                r.flags |= ParamRange::Proportional;
            else
                r.name = third;
        } else {
            r.name = third;
            const QString marker = fields[3].trimmed();
            if (marker == FixtureKeywords::rangeModifierKeyword(0))
                r.flags |= ParamRange::Proportional;
            else if (marker == FixtureKeywords::rangeModifierKeyword(1))
                r.flags |= ParamRange::Centre;
            else if (marker == FixtureKeywords::rangeModifierKeyword(2))
                r.flags |= ParamRange::Wrap;
            else
                return bad();
        }
    }
    // The plus sign sets the flag but stays in the name, which is then searched for the mode bits.
    if (r.name.endsWith(QLatin1Char('+')))
        r.flags |= ParamRange::HiddenMarker;
    r.mode = RangeMode::modeBitsOf(r.name);
    s.parameter.ranges.append(r);
    return true;
}

// Collects each point found in the line and ignores text between them, but at least one is
// required. The points stay in file units, since the element size needed for scaling may still
// change; finish converts them.
bool Reader::geometryPoints(const QString &value)
{
    QString compact = value;
    compact.remove(patterns().whiteSpace);
    auto it = patterns().point.globalMatch(compact);
    bool any = false;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        s.points.append(QPointF(m.captured(1).toFloat(), m.captured(2).toFloat()));
        any = true;
    }
    if (!any)
        return fail("Line %1: Badly formed geometry");
    return true;
}

// Fills the map cell by cell with one-based numbers stored from 0. Each patch group can overlay
// the same cells, since an empty field leaves an earlier entry alone: "1,,2" for group 0 followed
// by ",1," for group 1 gives three cells with groups 0, 1, 0 and indexes 0, 0, 1.
bool Reader::patchMapLine(const QString &text)
{
    const QRegularExpressionMatch m = patterns().list.match(text);
    if (!m.hasMatch()) {
        s.patchMapContinues = false;
        return fail("Line %1: Badly formed patchmap");
    }
    QVector<PatchMapEntry> &map = s.model.patchMap;
    for (const QString &part : m.captured(1).split(QLatin1Char(','))) {
        const QString number = part.trimmed();
        PatchMapEntry entry;
        if (!number.isEmpty()) {
            entry.patchGroup = qint32(s.patchGroup);
            entry.index = quint16(number.toUInt() - 1);
        }
        if (s.patchMapPosition < map.size()) {
            if (!number.isEmpty())
                map[s.patchMapPosition] = entry;
        } else {
            map.append(entry);
        }
        ++s.patchMapPosition;
    }
    s.patchMapContinues = text.endsWith(QLatin1Char('\\'));
    // The position carries on across continued lines and returns to the first cell when the list
    // ends, so that the next patchmap line overlays from the start.
    if (!s.patchMapContinues)
        s.patchMapPosition = 0;
    return true;
}

// Creates hue tables and their parameters from a count or a list of names. A plus sign after a
// name makes it 16-bit: for "Red+,Green" at channel 0, the first table sits at offset 0 and the
// second at 2. A plain 3 gives three unnamed 8-bit tables.
bool Reader::hueParams(const QString &value)
{
    if (!openImplicitly())
        return false;
    QStringList names;
    bool isCount = false;
    const uint count = value.toUInt(&isCount);
    if (isCount && !value.contains(QLatin1Char(','))) {
        if (count == 0)
            return fail("Line %1: invalid number of hueparams");
        if (count > uint(MAX_HUE_TABLES))
            return fail("Line %1: too many hueparams found");
        for (uint i = 0; i < count; ++i)
            names.append(QString());
    } else {
        names = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (names.isEmpty())
            return fail("Line %1: invalid hueparams argument");
    }
    // The limit covers the tables of the whole model, and the function numbers carry on from those
    // already there.
    const int before = s.model.hueTables.size();
    if (before + names.size() > MAX_HUE_TABLES)
        return fail("Line %1: too many hueparams found");
    for (int i = 0; i < names.size(); ++i) {
        QString name = names[i].trimmed();
        const bool wide = name.endsWith(QLatin1Char('+'));
        if (wide) {
            name.chop(1);
            s.colours.hueTable16 = true;
        }
        const QString functionName = QStringLiteral("Hue Table %1").arg(before + i);
        const quint16 function = findFunctionIndex(functionName, *s.services.functionIndex);
        if (function == NO_FUNCTION)
            return failWith("Line %1: %2 is not a recognised function name", functionName);
        Parameter p;
        p.type = wide ? Parameter::Ltp16 : Parameter::Ltp8;
        p.offset = s.channel;
        p.highlight = p.fullScale();
        ParamRange r;
        r.low = 0;
        r.high = p.fullScale();
        r.name = name;
        r.flags = ParamRange::Proportional;
        p.ranges.append(r);
        // Goes straight into the element without passing through commitParameter, so the channels
        // are advanced here by hand.
        s.element.parameters.insert(function, p);
        advance(wide ? 2 : 1);
        HueTable table;
        table.functionId = function;
        table.name = name;
        s.model.hueTables.append(table);
    }
    s.element.flags |= FixtureModelElement::HueTableElement;
    // Leads closeElement to add the Intensity and colours that the element lacks.
    s.colours.hueTableElement = true;
    return true;
}

// The numbers run through the tables first and the hues second: with two tables, "10,20,30,40"
// sets hue 0 to 10 and 20, and hue 1 to 30 and 40. Both positions persist across continued lines.
bool Reader::hueTableLine(const QString &text)
{
    const QRegularExpressionMatch m = patterns().list.match(text);
    if (!m.hasMatch()) {
        s.hueTableContinues = false;
        return fail("Line %1: Badly formed huetable");
    }
    QVector<HueTable> &tables = s.model.hueTables;
    const auto sizeError = [&] {
        s.hueTableContinues = false;
        error = libraryTr("Hue table is incorrect size");
        return false;
    };
    for (const QString &part : m.captured(1).split(QLatin1Char(','))) {
        // Tested before each write, because the two positions index straight into the tables.
        if (tables.isEmpty() || s.hueValue >= HueTable::SIZE || s.hueTableIndex >= tables.size())
            return sizeError();
        tables[s.hueTableIndex].levels[size_t(s.hueValue)] = quint8(part.trimmed().toUInt());
        if (++s.hueTableIndex == tables.size()) {
            s.hueTableIndex = 0;
            ++s.hueValue;
        }
    }
    s.hueTableContinues = text.endsWith(QLatin1Char('\\'));
    // At the end of the list the last row must be complete and each table must have exactly
    // HueTable::SIZE levels.
    if (!s.hueTableContinues && (s.hueTableIndex != 0 || s.hueValue != HueTable::SIZE))
        return sizeError();
    return true;
}

bool Reader::hueWhite(const QString &value)
{
    const QRegularExpressionMatch m = patterns().plainList.match(value);
    QVector<HueTable> &tables = s.model.hueTables;
    const QStringList parts = m.captured(1).split(QLatin1Char(','));
    if (!m.hasMatch() || parts.size() != tables.size())
        return fail("Line %1: Badly formed huewhite");
    for (int i = 0; i < parts.size(); ++i)
        tables[i].whiteLevel = quint8(parts[i].trimmed().toUInt());
    return true;
}

// Makes the next channel repeat an earlier parameter of the same element. A 16-bit source takes
// two channels: with the source at 0 and the next free channel at 4, the pairs are 4 from 0 and 5
// from 1.
bool Reader::duplicate(const QString &value)
{
    if (!openImplicitly())
        return false;
    const FunctionNameIndex &index = *s.services.functionIndex;
    const quint16 function = findFunctionIndex(value, index);
    if (function == NO_FUNCTION)
        return failWith("Line %1: %2 is not a recognised function name", value);
    const auto found = s.element.parameters.constFind(function);
    if (found == s.element.parameters.cend()) {
        error = libraryTr("No parameter '%1' to duplicate").arg(index.key(function));
        return false;
    }
    const int source = found->offset;
    const int channel = s.channel;
    const int groupChannels = s.element.patchPoints.isEmpty() ? 0 : s.element.patchPoints.last().channelCount;
    // The distance back to the source may not exceed the channels counted in the current patch
    // point. If that point began at channel 3 and the next free one is 5, a source at 3 passes and
    // one at 2 fails.
    if (channel - source > groupChannels) {
        error = libraryTr("Duplicate parameter must be with same patch group");
        return false;
    }
    const bool wide = found->isSixteenBit();
    s.element.duplicateChannels.append({quint16(channel), quint16(source)});
    advance(1);
    if (wide) {
        s.element.duplicateChannels.append({quint16(channel + 1), quint16(source + 1)});
        advance(1);
    }
    return true;
}

// Closes whatever the last line left open, then derives what depends on the whole file. Input
// without a fixture line succeeds with the model as it stands and no error text.
bool Reader::finish()
{
    if (!s.fixtureSeen)
        return true;
    if (!commitParameter())
        return false;
    if (s.elementOpen) {
        if (!closeElement(s, error))
            return false;
        s.elementOpen = false;
    }
    // The same rule as for a new estaid line: a model still waiting for its mode is stored with
    // personality 0.
    if (s.rdmState == 2) {
        RdmKey key = s.pendingRdm;
        key.personality = 0;
        addRdm(key);
    }
    FixtureModel &model = s.model;
    FixtureModelSpec &spec = model.spec;
    for (FixtureModelElement &element : model.elements)
        element.flag = spec.modelClass == 7;

    // Positions are fixed-point numbers with 16 fraction bits, in units of one element, so 65536
    // is one element width. They come from a grid, from explicit points or, without a geometry
    // line, from one row of the visible elements.
    spec.geometry.clear();
    if (s.geometryGiven && s.points.isEmpty()) {
        // Bounded by the element limit: a larger grid cannot match any model.
        const qint64 cells = qint64(s.gridColumns) * s.gridRows;
        if (cells <= 2000) {
            for (int row = 0; row < s.gridRows; ++row)
                for (int column = 0; column < s.gridColumns; ++column)
                    spec.geometry.append(qMakePair(column << 16, row << 16));
        } else {
            spec.geometry.append(qMakePair(0, 0));
        }
    } else if (s.geometryGiven) {
        const float x = s.dimX, y = s.dimY;
        for (const QPointF &point : s.points) {
            // File units are multiplied by 10 to match dimX: a point at 30 with a width of 600
            // gives 32768, half an element.
            const float px = float(point.x()) * 10.0f * 65536.0f / x;
            const float py = float(point.y()) * 10.0f * 65536.0f / y;
            // The upper bound is the largest float below 2 to the power of 31; a larger value
            // would overflow the conversion to qint32.
            spec.geometry.append(qMakePair(qint32(qBound(-2147483648.0f, px, 2147483520.0f)),
                                           qint32(qBound(-2147483648.0f, py, 2147483520.0f))));
        }
    } else {
        int n = 0;
        for (const FixtureModelElement &element : model.elements) {
            // Hidden elements take no place in the row, so n counts the visible ones alone.
            if (!(element.flags & FixtureModelElement::Hidden))
                spec.geometry.append(qMakePair(n++ << 16, 0));
        }
    }
    spec.setElementSize(s.dimX, s.dimY);
    return model.validate(error);
}

} // namespace

// Tries the exact name first, then maps two short names to the entries spelled with angle
// brackets. An unknown name gives NO_FUNCTION, which callers must test for.
quint16 findFunctionIndex(const QString &name, const FunctionNameIndex &index)
{
    auto it = index.constFind(name);
    if (it != index.cend())
        return it.value();
    if (name == QLatin1String("Beam Fx"))
        return index.value(QStringLiteral("Beam Fx <>"), NO_FUNCTION);
    if (name == QLatin1String("Beam Fx 2"))
        return index.value(QStringLiteral("Beam Fx <> 2"), NO_FUNCTION);
    return NO_FUNCTION;
}

std::pair<FixtureModel, QString> readFixtureDefinition(QIODevice &device, const ReaderServices &services)
{
    Reader reader(services);
    FixtureTextLines lines(device);
    QString raw;
    bool ok = true;
    while (ok && lines.next(raw)) {
        // Blank lines are counted too, so that the numbers in error messages match the file.
        ++reader.s.line;
        const QString text = preparedLine(raw);
        if (!text.isEmpty())
            ok = reader.line(text);
    }
    // The result can be dropped because a failure also leaves its text in reader.error. After a
    // failure the returned model may be half filled, so a caller has to look at the text first.
    if (ok)
        reader.finish();
    return {std::move(reader.s.model), reader.error};
}

// Calls accept for each matching line in file order. Other lines are passed over without an error,
// unlike in a fixture definition.
void readManufacturerLines(QIODevice &device,
                           const std::function<void(const FixtureLibraryTypes::Manufacturer &)> &accept)
{
    FixtureTextLines lines(device);
    QString raw;
    while (lines.next(raw)) {
        const QString text = preparedLine(raw);
        if (text.isEmpty())
            continue;
        const QRegularExpressionMatch m = patterns().manufacturer.match(text);
        if (!m.hasMatch())
            continue;
        FixtureLibraryTypes::Manufacturer manufacturer;
        manufacturer.id = quint16(m.captured(QStringLiteral("id")).toUInt());
        const QString esta = m.captured(QStringLiteral("esta"));
        manufacturer.estaId = esta.isEmpty() ? 0xFFFF : quint16(esta.toUInt(nullptr, 16));
        manufacturer.name = m.captured(QStringLiteral("name"));
        accept(manufacturer);
    }
}

void readFunctionLines(QIODevice &device, const std::function<void(const Function &)> &accept)
{
    const QString letters = FixtureKeywords::categoryLetter(9);
    FixtureTextLines lines(device);
    QString raw;
    while (lines.next(raw)) {
        const QString text = preparedLine(raw);
        if (text.isEmpty())
            continue;
        const QRegularExpressionMatch m = patterns().function.match(text);
        if (!m.hasMatch())
            continue;
        // The position of the letter selects one bit: the third letter gives 1 << 2, which is 4.
        accept(Function(m.captured(1), 1 << letters.indexOf(m.captured(2))));
    }
}
