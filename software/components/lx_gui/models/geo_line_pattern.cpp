#include "lx_gui/models/geo_line_pattern.h"

#include <QRegularExpression>

namespace {

enum FieldShape
{
    AnyText,     // (.+)
    MaybeEmpty,  // (.*)
    Word,        // (\w+)
    Number,      // (-?\d+(?:.\d+)?)
};

struct GeoLineShape
{
    int count;
    FieldShape fields[7];
};

const GeoLineShape &geoLineShape(GeoLinePattern::Kind kind)
{
    static const GeoLineShape shapes[] = {
        {6, {AnyText, AnyText, Number, Number, AnyText, MaybeEmpty}},
        {7, {AnyText, Word, AnyText, AnyText, Word, AnyText, AnyText}},
        {3, {Number, MaybeEmpty, AnyText}},
    };
    return shapes[kind];
}

const QRegularExpression &geoLineExpression(GeoLinePattern::Kind kind)
{
    static const QRegularExpression city(
        QStringLiteral("^(.+)\t(.+)\t(-?\\d+(?:.\\d+)?)\t(-?\\d+(?:.\\d+)?)\t(.+)\t(.*)$"));
    static const QRegularExpression rule(QStringLiteral("^(.+)\t(\\w+)\t(.+)\t(.+)\t(\\w+)\t(.+)\t(.+)$"));
    static const QRegularExpression zone(QStringLiteral("^(-?\\d+(?:.\\d+)?)\t(.*)\t(.+)$"));
    const QRegularExpression &pattern = kind == GeoLinePattern::CityLine ? city
                                        : kind == GeoLinePattern::RuleLine ? rule
                                                                           : zone;
    pattern.optimize();
    return pattern;
}

// Characters whose meaning to the pattern depends on how the expression
// library was built (line ends for "." and "$", surrogates for its UTF
// check): a line holding one is left to the pattern.
bool geoLineUnsettled(ushort c)
{
    return (c >= 0x0a && c <= 0x0d) || c == 0x85 || c == 0x2028 || c == 0x2029 || (c >= 0xd800 && c <= 0xdfff);
}

bool geoAsciiDigit(ushort c) { return c >= '0' && c <= '9'; }

enum Verdict
{
    Accepted,
    Refused,
    Unsettled,
};

// Whether a whole field between two tabs is of its shape. Outside ASCII,
// "\d" and "\w" depend on the library's Unicode settings: left to the pattern.
Verdict geoFieldVerdict(FieldShape shape, const QChar *text, int length)
{
    switch (shape) {
    case AnyText:
        return length > 0 ? Accepted : Refused;
    case MaybeEmpty:
        return Accepted;
    case Word:
        if (length == 0)
            return Refused;
        for (int i = 0; i < length; ++i) {
            const ushort c = text[i].unicode();
            if (c >= 0x80)
                return Unsettled;
            if (!(geoAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'))
                return Refused;
        }
        return Accepted;
    case Number: {
        for (int i = 0; i < length; ++i)
            if (text[i].unicode() >= 0x80)
                return Unsettled;
        int i = length > 0 && text[0] == QLatin1Char('-') ? 1 : 0;
        const int digits = i;
        while (i < length && geoAsciiDigit(text[i].unicode()))
            ++i;
        if (i == digits)
            return Refused;
        if (i == length)
            return Accepted;
        // One character of any kind between two runs of digits: the pattern's
        // separator is an unescaped dot.
        ++i;
        const int fraction = i;
        while (i < length && geoAsciiDigit(text[i].unicode()))
            ++i;
        return i == length && i > fraction ? Accepted : Refused;
    }
    }
    return Refused;
}

} // namespace

int GeoLinePattern::fieldCount(Kind kind)
{
    return geoLineShape(kind).count;
}

bool GeoLinePattern::matchPattern(Kind kind, const QString &line, Fields &fields)
{
    const QRegularExpressionMatch match = geoLineExpression(kind).match(line);
    if (!match.hasMatch())
        return false;
    const int count = fieldCount(kind);
    for (int i = 0; i < count; ++i)
        fields[size_t(i)] = QStringRef(&line, match.capturedStart(i + 1), match.capturedLength(i + 1));
    return true;
}

bool GeoLinePattern::split(Kind kind, const QString &line, Fields &fields)
{
    const GeoLineShape &shape = geoLineShape(kind);
    const QChar *text = line.constData();
    const int length = line.size();
    int tabs[7];
    int tabCount = 0;
    bool unsettled = false;
    for (int i = 0; i < length; ++i) {
        const ushort c = text[i].unicode();
        // Printable ASCII, the bulk of every line, needs no look.
        if (c >= 0x20 && c < 0x7f)
            continue;
        if (c == '\t') {
            // With more tabs than boundaries a field may hold one; which one
            // is the pattern's backtracking to decide.
            if (tabCount == shape.count - 1)
                return matchPattern(kind, line, fields);
            tabs[tabCount++] = i;
        } else if (geoLineUnsettled(c)) {
            unsettled = true;
        }
    }
    if (tabCount < shape.count - 1)
        return false;
    if (unsettled)
        return matchPattern(kind, line, fields);
    int from = 0;
    for (int f = 0; f < shape.count; ++f) {
        const int to = f < shape.count - 1 ? tabs[f] : length;
        switch (geoFieldVerdict(shape.fields[f], text + from, to - from)) {
        case Refused:
            return false;
        case Unsettled:
            return matchPattern(kind, line, fields);
        case Accepted:
            fields[size_t(f)] = QStringRef(&line, from, to - from);
            break;
        }
        from = to + 1;
    }
    return true;
}
