/*
 * Loads, saves, themes and duplicates the six kinds of touch-panel control. Each read takes the
 * shared fields through readCommon and then the kind's own, using the stream's version to pass
 * over what older files lack; each write puts out the current layout in the same order. Byte
 * properties are reached by number through accessors that ignore ids foreign to the kind.
 * applyTheme hands the themed fields one by one to a ThemeApplier, which asks the theme for a new
 * value, and accept forwards to the renderer's method for the kind.
 */
#include "lx_objects/interface/interface_control.h"

#include "lx_objects/interface/interface_theme.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

// Files before these versions lack the item, or store it in an older form.
constexpr quint16 BOOL_WORD_WRAP_VERSION = 51;
constexpr quint16 SLIDER_BYTE_VERSION = 53;
constexpr quint16 PICKER_COLOUR_VERSION = 53;
constexpr quint16 ALIGNMENT_VERSION = 79;
constexpr quint16 FREE_UNITS_VERSION = 83;

// Older files keep word wrap in a byte whose values other than 0 to 2 are
// meaningless; those leave the field as it is.
void readWordWrap(InStream &in, bool &wordWrap)
{
    if (in.version() >= BOOL_WORD_WRAP_VERSION) {
        in >> wordWrap;
        return;
    }
    const quint8 stored = readStreamValue<quint8>(in);
    // A stored 1 gives true, 0 and 2 give false, and 3 leaves the field alone, which is false in a
    // new control.
    if (stored <= 2)
        wordWrap = stored == 1;
}

// For qint32 fields that take one byte in the stream. The matching write casts back to quint8, so
// such a field keeps its value over a save only within 0 to 255.
qint32 readByteAsInt(InStream &in)
{
    return readStreamValue<quint8>(in);
}

// Reads the alignments in the order listed, which has to be the order the kind's write uses. The
// list holds pointers because an initializer_list cannot hold references.
void readAlignments(InStream &in, std::initializer_list<qint32 *> fields)
{
    // All alignments arrived in the same version, so older files leave every listed field at its
    // current value, centred in a new control.
    if (in.version() < ALIGNMENT_VERSION)
        return;
    for (qint32 *field : fields)
        in >> *field;
}

// The asVariant overloads wrap a field in a variant of its own type, and the assignFrom overloads
// below convert back by the type of the target. A themed field needs both: a quint8, for instance,
// would be promoted for asVariant but has no assignFrom to bind to, so it would not compile.
QVariant asVariant(quint32 value)
{
    return QVariant(uint(value));
}
QVariant asVariant(qint32 value)
{
    return QVariant(int(value));
}
QVariant asVariant(bool value)
{
    return QVariant(value);
}
QVariant asVariant(double value)
{
    return QVariant(value);
}

// The Qt conversions return 0 or false for a variant they cannot convert, so assignFrom overwrites
// the field in that case as well.
void assignFrom(const QVariant &v, quint32 &field)
{
    field = v.toUInt();
}
void assignFrom(const QVariant &v, qint32 &field)
{
    field = v.toInt();
}
void assignFrom(const QVariant &v, bool &field)
{
    field = v.toBool();
}
void assignFrom(const QVariant &v, double &field)
{
    field = v.toDouble();
}

// Applies one themed property; the field follows only while it still holds
// the previous theme's value.
class ThemeApplier
{
public:
    // Keeps a reference and a pointer to the themes without copying them, so an applier must not
    // outlive the applyTheme call that creates it.
    ThemeApplier(const InterfaceTheme &theme, const InterfaceTheme *previous, qint32 kind)
        : m_theme(theme), m_previous(previous), m_kind(kind)
    {}

    template <typename T> void operator()(const char *name, T &field) const
    {
        // The field's present value goes in as a variant, and the field changes only when
        // valueToApply returns true. The property name is plain text that the compiler cannot
        // check against the field, so renaming a member must leave the string as it is.
        QVariant next;
        if (m_theme.valueToApply(m_previous, m_kind, QLatin1String(name), asVariant(field), next))
            assignFrom(next, field);
    }

private:
    const InterfaceTheme &m_theme;
    const InterfaceTheme *m_previous;
    qint32 m_kind;
};

} // namespace

QString InterfaceControl::defaultName() const
{
    // Object 7 gets the name control7. A fresh copy has no valid object id yet, so the name is
    // meaningful only once the control has been given one.
    return QStringLiteral("control%1").arg(objectId());
}

quint8 InterfaceControl::getByteProperty(int) const
{
    return 255;
}

// Kinds without byte properties inherit this, so setting one on them does nothing and reports
// nothing.
void InterfaceControl::setByteProperty(int, quint32) {}

void InterfaceControl::readCommon(InStream &in)
{
    in >> ref >> rect >> name >> text1 >> text2;
}

void InterfaceControl::writeCommon(OutStream &out) const
{
    out << ref << rect << name << text1 << text2;
}

void InterfaceButton::read(InStream &in)
{
    readCommon(in);
    in >> buttonRef >> buttonMode >> firstNumber >> secondNumber;
    actionKind = readByteAsInt(in);
    // The action kind decides which parameters follow and how wide they are: kind 3 stores
    // actionParamA in full, kind 6 as a single byte, and kinds 1, 2 and 7 not at all. The switch
    // in write has to keep the same cases, or everything after it is read out of step.
    switch (actionKind) {
    case 3:
        in >> actionParamA;
        actionParamB = readByteAsInt(in);
        in >> actionParamC;
        break;
    case 1:
    case 2:
    case 7:
        actionParamB = readByteAsInt(in);
        in >> actionParamC;
        break;
    case 6:
        // A stored 130 loads as 100. qMin needs the explicit type because the byte and MAX_LEVEL
        // have different types.
        actionParamA = qMin<quint32>(readStreamValue<quint8>(in), MAX_LEVEL);
        break;
    // Other kinds store no parameters, so the three fields keep what they held.
    default:
        break;
    }
    in >> byteProperty1 >> fontSize;
    readWordWrap(in, wordWrap);
    readAlignments(in, {&captionTextHorizontalAlignment, &captionTextVerticalAlignment});
}

void InterfaceButton::write(OutStream &out) const
{
    writeCommon(out);
    out << buttonRef << buttonMode << firstNumber << secondNumber << quint8(actionKind);
    switch (actionKind) {
    case 3:
        out << actionParamA << quint8(actionParamB) << actionParamC;
        break;
    case 1:
    case 2:
    case 7:
        out << quint8(actionParamB) << actionParamC;
        break;
    case 6:
        out << quint8(actionParamA);
        break;
    default:
        break;
    }
    out << byteProperty1 << fontSize << wordWrap << captionTextHorizontalAlignment
        << captionTextVerticalAlignment;
}

InterfaceButton *InterfaceButton::duplicateForPage() const
{
    // clone already drops the object id, which leaves only the byte property to clear. The caller
    // owns the returned copy.
    InterfaceButton *copy = clone();
    copy->byteProperty1 = 255;
    return copy;
}

quint8 InterfaceButton::getByteProperty(int id) const
{
    return id == 1 ? byteProperty1 : 255;
}

void InterfaceButton::setByteProperty(int id, quint32 value)
{
    // Only the low eight bits of value are kept, and 255 clears the property.
    if (id == 1)
        byteProperty1 = quint8(value);
}

void InterfaceButton::applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme)
{
    // Each property is judged on its own, so one that the user has changed stays while the others
    // still follow the theme.
    const ThemeApplier apply(newTheme, previousTheme, THEME_KIND);
    apply("fontSize", fontSize);
    apply("captionTextHorizontalAlignment", captionTextHorizontalAlignment);
    apply("captionTextVerticalAlignment", captionTextVerticalAlignment);
    apply("wordWrap", wordWrap);
}

void InterfaceButton::accept(InterfaceRenderer &renderer) const
{
    renderer.visitButton(*this);
}

void InterfaceSlider::read(InStream &in)
{
    const quint16 v = in.version();
    readCommon(in);
    in >> sliderFlag;
    valueMode = readByteAsInt(in);
    in >> units;
    // Before this version a percent slider shows its sign whatever units were stored: mode 2 with
    // empty units loads as "%".
    if (v < FREE_UNITS_VERSION && valueMode == Percent)
        units = QStringLiteral("%");
    in >> minimum >> maximum >> sliderValue;
    // Older files give 0 here, not the 255 a new slider starts with.
    sliderByte = v >= SLIDER_BYTE_VERSION ? readStreamValue<quint8>(in) : 0;
    // Free-range sliders stored with one of the fixed ranges take its mode.
    if (valueMode == FreeRange && minimum == 0) {
        // A free range of 0 to 100 with "%" becomes Percent and 0 to 255 without units becomes
        // ByteRange, but 0 to 100 with other units stays FreeRange. The units have to match too,
        // because a fixed mode would otherwise change what the slider means. The next save stores
        // the new mode.
        if (maximum == 100 && units == QLatin1String("%"))
            valueMode = Percent;
        else if (maximum == 255 && units.isEmpty())
            valueMode = ByteRange;
    }
    in >> byteProperty2 >> byteProperty3 >> captionFontSize >> valueFontSize;
    readWordWrap(in, wordWrap);
    in >> handleSize >> spacing;
    readAlignments(in, {&captionTextHorizontalAlignment, &captionTextVerticalAlignment,
                        &valueTextHorizontalAlignment, &valueTextVerticalAlignment});
}

void InterfaceSlider::write(OutStream &out) const
{
    writeCommon(out);
    out << sliderFlag << quint8(valueMode) << units << minimum << maximum << sliderValue << sliderByte;
    out << byteProperty2 << byteProperty3 << captionFontSize << valueFontSize << wordWrap << handleSize
        << spacing;
    // The four alignments follow the order of the list in read, caption before value and
    // horizontal before vertical.
    out << captionTextHorizontalAlignment << captionTextVerticalAlignment << valueTextHorizontalAlignment
        << valueTextVerticalAlignment;
}

InterfaceSlider *InterfaceSlider::duplicateForPage() const
{
    InterfaceSlider *copy = clone();
    // A slider has two byte properties, and leaving either set would put the same number on two
    // controls.
    copy->byteProperty2 = 255;
    copy->byteProperty3 = 255;
    return copy;
}

quint8 InterfaceSlider::getByteProperty(int id) const
{
    // The ids are numbered across the kinds: 1 belongs to the button, so asking a slider for it
    // gives 255.
    if (id == 2)
        return byteProperty2;
    if (id == 3)
        return byteProperty3;
    return 255;
}

void InterfaceSlider::setByteProperty(int id, quint32 value)
{
    if (id == 2)
        byteProperty2 = quint8(value);
    else if (id == 3)
        byteProperty3 = quint8(value);
}

void InterfaceSlider::applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme)
{
    const ThemeApplier apply(newTheme, previousTheme, THEME_KIND);
    apply("captionFontSize", captionFontSize);
    apply("valueFontSize", valueFontSize);
    apply("wordWrap", wordWrap);
    // This is the one themed field of type double, and the reason for the double overloads of
    // asVariant and assignFrom.
    apply("handleSize", handleSize);
    apply("spacing", spacing);
    apply("captionTextHorizontalAlignment", captionTextHorizontalAlignment);
    apply("captionTextVerticalAlignment", captionTextVerticalAlignment);
    apply("valueTextHorizontalAlignment", valueTextHorizontalAlignment);
    apply("valueTextVerticalAlignment", valueTextVerticalAlignment);
}

void InterfaceSlider::accept(InterfaceRenderer &renderer) const
{
    renderer.visitSlider(*this);
}

void InterfaceColourPicker::read(InStream &in)
{
    readCommon(in);
    in >> pickerText;
    // Without a stored colour the field keeps its value, "#ffffff" in a new picker.
    if (in.version() >= PICKER_COLOUR_VERSION)
        in >> colour;
    in >> captionFontSize >> wordWrap >> spacing;
    readAlignments(in, {&captionTextHorizontalAlignment, &captionTextVerticalAlignment});
}

void InterfaceColourPicker::write(OutStream &out) const
{
    writeCommon(out);
    out << pickerText << colour << captionFontSize << wordWrap << spacing << captionTextHorizontalAlignment
        << captionTextVerticalAlignment;
}

void InterfaceColourPicker::applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme)
{
    const ThemeApplier apply(newTheme, previousTheme, THEME_KIND);
    apply("captionFontSize", captionFontSize);
    apply("captionTextHorizontalAlignment", captionTextHorizontalAlignment);
    apply("captionTextVerticalAlignment", captionTextVerticalAlignment);
    apply("wordWrap", wordWrap);
    apply("spacing", spacing);
}

void InterfaceColourPicker::accept(InterfaceRenderer &renderer) const
{
    renderer.visitColourPicker(*this);
}

void InterfaceKeypad::read(InStream &in)
{
    readCommon(in);
    in >> keypadNumber >> keypadFlag;
    // Both styles are single bytes in the stream although the fields are qint32, which is why
    // write casts them.
    displayTextStyle = readByteAsInt(in);
    buttonTextStyle = readByteAsInt(in);
    readAlignments(in, {&captionTextHorizontalAlignment, &captionTextVerticalAlignment});
}

void InterfaceKeypad::write(OutStream &out) const
{
    writeCommon(out);
    out << keypadNumber << keypadFlag << quint8(displayTextStyle) << quint8(buttonTextStyle)
        << captionTextHorizontalAlignment << captionTextVerticalAlignment;
}

void InterfaceKeypad::applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme)
{
    // The keypad takes text styles from the theme where the other kinds take font sizes.
    const ThemeApplier apply(newTheme, previousTheme, THEME_KIND);
    apply("displayTextStyle", displayTextStyle);
    apply("buttonTextStyle", buttonTextStyle);
    apply("captionTextHorizontalAlignment", captionTextHorizontalAlignment);
    apply("captionTextVerticalAlignment", captionTextVerticalAlignment);
}

void InterfaceKeypad::accept(InterfaceRenderer &renderer) const
{
    renderer.visitKeypad(*this);
}

void InterfaceLabel::read(InStream &in)
{
    // These two are stored in every version, so only the alignments depend on the file's age.
    readCommon(in);
    in >> fontSize >> wordWrap;
    readAlignments(in, {&captionTextHorizontalAlignment, &captionTextVerticalAlignment});
}

void InterfaceLabel::write(OutStream &out) const
{
    writeCommon(out);
    out << fontSize << wordWrap << captionTextHorizontalAlignment << captionTextVerticalAlignment;
}

void InterfaceLabel::applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme)
{
    const ThemeApplier apply(newTheme, previousTheme, THEME_KIND);
    apply("fontSize", fontSize);
    apply("captionTextHorizontalAlignment", captionTextHorizontalAlignment);
    apply("captionTextVerticalAlignment", captionTextVerticalAlignment);
    apply("wordWrap", wordWrap);
}

void InterfaceLabel::accept(InterfaceRenderer &renderer) const
{
    renderer.visitLabel(*this);
}

void InterfaceClock::read(InStream &in)
{
    readCommon(in);
    in >> clockValue >> captionFontSize >> spacing;
    readAlignments(in, {&captionTextHorizontalAlignment, &captionTextVerticalAlignment});
}

void InterfaceClock::write(OutStream &out) const
{
    writeCommon(out);
    out << clockValue << captionFontSize << spacing << captionTextHorizontalAlignment
        << captionTextVerticalAlignment;
}

void InterfaceClock::applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme)
{
    // A clock has no word wrap, so the theme sets only its caption size, alignments and spacing.
    const ThemeApplier apply(newTheme, previousTheme, THEME_KIND);
    apply("captionFontSize", captionFontSize);
    apply("captionTextHorizontalAlignment", captionTextHorizontalAlignment);
    apply("captionTextVerticalAlignment", captionTextVerticalAlignment);
    apply("spacing", spacing);
}

void InterfaceClock::accept(InterfaceRenderer &renderer) const
{
    renderer.visitClock(*this);
}
