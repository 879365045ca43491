/*
 * Turns the element being read into finished model entries: the collected colour flags decide
 * which functions are missing, virtual parameters fill the gaps, and the result is appended once
 * for each copy asked for. closeElement wraps a short-lived Completion around the reader's state
 * and changes it in place. Forbidden colour combinations are refused before anything is added;
 * validation and the copies follow. Success resets the element, its count and its colour flags,
 * while a failure leaves them as they stand, with the reason in error.
 */
#include "orbisk/fixture_library/fixture_parse_state.h"

#include <QCoreApplication>

namespace {

// The project's arrays hold this many fixture elements; a larger count is
// bad input, not a model.
constexpr int MAX_ELEMENTS = 2000;

using Flag = FixtureModelElement::Flag;

bool isCmyName(const QString &name)
{
    return name == QLatin1String("Cyan") || name == QLatin1String("Magenta") || name == QLatin1String("Yellow");
}

class Completion
{
public:
    Completion(FixtureParseState &state) : s(state), el(state.element), c(state.colours) {}

    bool run(QString &error);

private:
    FixtureParseState &s;
    FixtureModelElement &el;
    FixtureParseState::Colours &c;

    quint16 index(const char *name) const { return findFunctionIndex(QLatin1String(name), *s.services.functionIndex); }
    Parameter *find(const char *name)
    {
        const quint16 i = index(name);
        auto it = el.parameters.find(i);
        return i == NO_FUNCTION || it == el.parameters.end() ? nullptr : &it.value();
    }
    // Rekeys a parameter without touching its type, offset or ranges. One already stored under the
    // target is replaced; a missing source or an unknown name changes nothing.
    void move(const char *from, const char *to)
    {
        const quint16 f = index(from), t = index(to);
        if (f == NO_FUNCTION || t == NO_FUNCTION || !el.parameters.contains(f))
            return;
        el.parameters.insert(t, el.parameters.take(f));
    }
    void add(const char *name, qint32 type);
    void addCmy(qint32 type)
    {
        add("Cyan", type);
        add("Magenta", type);
        add("Yellow", type);
    }
};

// Gives the element a virtual function that the file did not provide. One that is already present
// is kept, so run may ask for the same function twice.
void Completion::add(const char *name, qint32 type)
{
    const quint16 function = index(name);
    if (function == NO_FUNCTION || el.parameters.contains(function))
        return;
    const QLatin1String text(name);
    Parameter p;
    p.type = type;
    const quint16 full = p.fullScale();
    if (text == QLatin1String("Colour Temperature"))
        p.defaultValue = p.isSixteenBit() ? 0x8000 : 0x80;
    p.highlight = full;
    p.crossfade = 1;
    p.isVirtual = true;
    ParamRange r;
    r.low = 0;
    r.high = full;
    r.flags = ParamRange::Proportional;
    p.ranges.append(r);
    // Links the colour and hue table parameters that exist at this moment. Colours added later are
    // out of this loop's reach, and run adds Intensity before them.
    if (text == QLatin1String("Intensity")) {
        for (auto it = el.parameters.begin(); it != el.parameters.end(); ++it) {
            if (isCmyName(s.functionName(it.key())) || s.model.hasHueTable(it.key()))
                it->linked = true;
        }
    } else if (isCmyName(text)) {
        if (!(el.flags & FixtureModelElement::HueSaturationBrightness)) {
            el.flags |= FixtureModelElement::GeneratedColour;
        } else if (!el.parameters.isEmpty()) {
            // Only a generated Intensity at the front of the container links the new colour. With
            // an Intensity from the file the colour stays unlinked.
            const auto lowest = el.parameters.cbegin();
            if (lowest->isVirtual && s.functionName(lowest.key()) == QLatin1String("Intensity")) {
                p.linked = true;
                el.flags |= FixtureModelElement::InvertIntensity;
            }
        }
    }
    el.parameters.insert(function, p);
}

bool Completion::run(QString &error)
{
    const auto fail = [&](const char *text) {
        error = QCoreApplication::translate("QObject", text).arg(s.line);
        return false;
    };
    FixtureModel &model = s.model;

    // Runs before the footprint is summed below, so a Dali element with two patch points takes 2
    // channels however many parameters it has.
    if (model.spec.modelClass == FixtureModel::Dali) {
        el.flags |= FixtureModelElement::Dali;
        for (PatchPointData &point : el.patchPoints)
            point.channelCount = 1;
        for (Parameter &p : el.parameters)
            p.offset = 0;
    }
    // The three flags must agree, all set or none, so from here on c.cyan can speak for the group.
    if (c.cyan != c.magenta || c.cyan != c.yellow)
        return fail("Line %1: Specifying Cyan, Magenta or Yellow requires all 3 functions in the same element");
    const bool cmy = c.cyan;
    if (cmy)
        el.flags |= FixtureModelElement::ColourMixing;
    if (c.white)
        el.flags |= FixtureModelElement::HasWhite;
    if (c.amber) {
        if (!cmy)
            return fail("Line %1: Specifying Amber requires Cyan, Magenta and Yellow functions in the same element");
        el.flags |= FixtureModelElement::HasAmber;
    }
    if (c.hueTableElement && (c.cyan || c.magenta || c.yellow))
        return fail("Line %1: Hue table fixtures cannot define Cyan, Magenta or Yellow");

    const auto lt = [](bool wide) { return wide ? Parameter::Ltp16 : Parameter::Ltp8; };
    const auto ht = [](bool wide) { return wide ? Parameter::Htp16 : Parameter::Htp8; };

    if (!(el.flags & FixtureModelElement::Hidden)) {
        if (!c.warmWhite && !c.coolWhite) {
            // A lone White acts as the dimmer: it becomes Intensity, and because c.intensity is
            // now set, the last step of this block adds the three colours.
            if (c.white && !c.intensity && !c.cyan && !c.magenta && !c.yellow) {
                move("White", "Intensity");
                el.flags &= ~quint16(FixtureModelElement::HasWhite);
                c.intensity = true;
                if (const Parameter *p = find("Intensity"))
                    c.intensity16 = p->type == Parameter::Htp16;
            } else if (c.hue && c.saturation && c.brightness) {
                Parameter *hue = find("Hue"), *saturation = find("Saturation"), *brightness = find("Brightness");
                const bool wide = (hue && hue->isSixteenBit()) || (saturation && saturation->isSixteenBit()) ||
                                  (brightness && brightness->isSixteenBit());
                if (brightness)
                    brightness->highlight = brightness->fullScale();
                el.flags |= FixtureModelElement::HueSaturationBrightness;
                if (!c.intensity)
                    add("Intensity", ht(wide));
                addCmy(lt(wide));
                c.cyan = c.magenta = c.yellow = true;
                el.flags |= FixtureModelElement::ColourMixing;
            }
        } else {
            if (c.colourTemperature)
                return fail("Line %1: Cannot specify warm/cold white with Colour Temperature function");
            if (!c.white) {
                if (!c.warmWhite || !c.coolWhite)
                    return fail("Line %1: Specifying Warm/Cold White without White function requires Warm White "
                                "and Cool White functions");
                // With colour mixing, Cool White is stored as White and is no longer found under
                // its own name, hence the fallback to Warm White for the type below.
                if (el.flags & FixtureModelElement::ColourMixing) {
                    move("Cool White", "White");
                    el.flags |= FixtureModelElement::HasWhite;
                }
            }
            el.flags |= FixtureModelElement::WarmCoolWhite;
            const Parameter *typeSource = find("Cool White");
            if (!typeSource)
                typeSource = find("Warm White");
            bool wide = typeSource && typeSource->isSixteenBit();
            for (const char *name : {"White", "Cool White", "Warm White"}) {
                if (Parameter *p = find(name))
                    p->highlight = wide ? 0xFFFF : 0xFF;
            }
            // The width taken from the white channels has served for their highlights; an
            // Intensity from the file overrides it for the functions generated next.
            if (!c.intensity)
                add("Intensity", ht(wide));
            else
                wide = c.intensity16;
            add("Colour Temperature", lt(wide));
            if (!c.cyan)
                add("Cyan", lt(wide));
            if (!c.magenta)
                add("Magenta", lt(wide));
            if (!c.yellow)
                add("Yellow", lt(wide));
        }
        // Completes whichever half is missing: the three colours alone gain an Intensity, hue
        // tables gain both, and Intensity alone gains the colours. Functions added above are met
        // again here and skipped by add.
        if (!c.intensity) {
            if (c.cyan && c.magenta && c.yellow) {
                add("Intensity", ht(c.cmy16));
            } else if (c.hueTableElement) {
                add("Intensity", ht(c.hueTable16));
                addCmy(lt(c.hueTable16));
            }
        } else if (!c.cyan && !c.magenta && !c.yellow) {
            addCmy(lt(c.intensity16));
        }
    }

    for (auto it = el.parameters.cbegin(); it != el.parameters.cend(); ++it) {
        const QString name = s.functionName(it.key());
        if (!(s.functionKind(it.key()) & 0x80) && name != QLatin1String("Intensity") && !isCmyName(name))
            el.flags |= FixtureModelElement::HasOtherFunctions;
    }

    if (!el.validate(error))
        return false;

    const int count = s.elementCount;
    // Subtracting on the right avoids an overflow, as count can reach 0x7FFFFFFF. With 1990
    // elements stored, a count of 10 passes and 11 fails; a count of 0 appends nothing.
    if (count > MAX_ELEMENTS - model.elements.size())
        return fail("Line %1: Element count is greater than allowed maximum (2000)");
    int hidden = 0;
    for (const FixtureModelElement &e : model.elements)
        hidden += (e.flags & FixtureModelElement::Hidden) ? 1 : 0;
    int footprint = 0;
    for (const PatchPointData &point : el.patchPoints)
        footprint += point.channelCount;
    const qint32 group = el.patchPoints.last().patchGroup;
    for (int k = 0; k < count; ++k) {
        FixtureModelElement copy = el;
        // Numbering starts after the hidden elements stored so far: with one of them, a count of 3
        // gives names ending in 2, 3 and 4.
        if (count > 1)
            copy.name = QStringLiteral("%1 %2").arg(el.name).arg(k + 1 + hidden);
        copy.index = quint16(model.elements.size());
        // The first copy keeps the patch points as read. Later ones get a single point in the last
        // group, so points of 3 and 2 channels become one of 5.
        if (k > 0)
            copy.patchPoints = {PatchPointData{group, quint16(footprint)}};
        model.elements.append(copy);
    }

    el.clear();
    s.elementCount = 1;
    // c is a reference, so this clears the flags in the reader's own state before the next
    // element.
    c = FixtureParseState::Colours();
    return true;
}

} // namespace

bool closeElement(FixtureParseState &state, QString &error)
{
    return Completion(state).run(error);
}
