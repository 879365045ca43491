/*
 * Turns records into strings in which each field has a fixed place, so that equality of two
 * strings stands for equality of the listed fields. The text() overloads format single values,
 * fields() joins them, and the describe() overloads combine the results for whole objects.
 * Controls take one more step: describe() passes a Describer to accept(), and the visit method
 * that is reached fills in the result. Changing a separator, the field order or the number format
 * changes every string built from it, including those compared with expectations kept elsewhere.
 */
#pragma once

// One-line descriptions of the touch-panel records, field by field, so that
// a test compares whole objects and the old-stream fixtures can name what a
// file must read as.

#include "lx_objects/interface/font_data.h"
#include "lx_objects/interface/interface_configuration.h"
#include "lx_objects/interface/interface_control.h"
#include "lx_objects/interface/interface_theme.h"
#include "lx_objects/interface/theme.h"

#include <QStringList>

#include <type_traits>

namespace ControlsDescribe {

// Lets fields() handle strings like any other value.
inline QString text(const QString &s)
{
    return s;
}
// Without this overload a string literal would go to the bool version, because the conversion from
// pointer to bool is preferred over the one to QString, and the result would be "1".
inline QString text(const char *s)
{
    return QString::fromLatin1(s);
}
inline QString text(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}
// Prints six significant digits: 0.35 gives "0.35" and 1234567 gives "1.23457e+06". Differences
// beyond the sixth digit do not show in a comparison.
inline QString text(double d)
{
    return QString::number(d, 'g', 6);
}
// Gives edges and not sizes. QRect counts right and bottom as the last pixel inside, so QRect(3,
// 4, 50, 60) becomes "3:4:52:63".
inline QString text(const QRect &r)
{
    return QStringLiteral("%1:%2:%3:%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}
// Covers the integer types at once and prints quint8 as a number, not as a character. Enums do not
// count as integral here, so callers cast them first, as the skin description does with getKind().
template <typename T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value, int> = 0>
QString text(T v)
{
    return QString::number(qlonglong(v));
}

// Converts the arguments from left to right with the matching text() overload, so fields(1, true,
// "x") gives "1,1,x".
template <typename... T> QString fields(const T &...values)
{
    return QStringList{text(values)...}.join(QLatin1Char(','));
}

// Puts the type name in front, since a stream could bring back the right number in the wrong type:
// 12 gives "int:12" but 12u gives "uint:12". Bools and doubles go through text() so that they look
// the same as in plain fields.
inline QString variantText(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("invalid");
    QString value = v.toString();
    if (v.type() == QVariant::Bool)
        value = text(v.toBool());
    else if (v.type() == QVariant::Double)
        value = text(v.toDouble());
    return QString::fromLatin1(v.typeName()) + QLatin1Char(':') + value;
}

// Describes each control kind through the renderer's dispatch.
class Describer : public InterfaceRenderer
{
public:
    // Overwritten by each visit, so it holds the last object only and stays empty until accept()
    // has been called.
    QString result;

    // Records only that the dispatch arrived here. The contents of a configuration are covered by
    // its own describe() overload.
    void visitConfiguration(const InterfaceConfiguration &, const void *) override
    {
        result = "configuration";
    }
    void visitPage(const InterfacePage &) override { result = "page"; }
    void visitPageSwitcher(const InterfacePageSwitcher &) override { result = "switcher"; }
    // The prefix with the kind keeps two controls of different kinds apart even if their fields
    // happen to print the same.
    void visitButton(const InterfaceButton &c) override
    {
        result = "button:" + common(c) + "," +
                 fields(c.buttonRef, c.buttonMode, c.firstNumber, c.secondNumber, c.actionKind,
                        c.actionParamA, c.actionParamB, c.actionParamC, c.byteProperty1, c.fontSize,
                        c.wordWrap, c.captionTextHorizontalAlignment, c.captionTextVerticalAlignment);
    }
    void visitSlider(const InterfaceSlider &c) override
    {
        result =
            "slider:" + common(c) + "," +
            fields(c.sliderFlag, c.valueMode, c.units, c.minimum, c.maximum, c.sliderValue, c.sliderByte,
                   c.byteProperty2, c.byteProperty3, c.captionFontSize, c.valueFontSize, c.wordWrap,
                   c.handleSize, c.spacing, c.captionTextHorizontalAlignment, c.captionTextVerticalAlignment,
                   c.valueTextHorizontalAlignment, c.valueTextVerticalAlignment);
    }
    void visitColourPicker(const InterfaceColourPicker &c) override
    {
        result = "picker:" + common(c) + "," +
                 fields(c.pickerText, c.colour, c.captionFontSize, c.wordWrap, c.spacing,
                        c.captionTextHorizontalAlignment, c.captionTextVerticalAlignment);
    }
    void visitKeypad(const InterfaceKeypad &c) override
    {
        result = "keypad:" + common(c) + "," +
                 fields(c.keypadNumber, c.keypadFlag, c.displayTextStyle, c.buttonTextStyle,
                        c.captionTextHorizontalAlignment, c.captionTextVerticalAlignment);
    }
    void visitLabel(const InterfaceLabel &c) override
    {
        result =
            "label:" + common(c) + "," +
            fields(c.fontSize, c.wordWrap, c.captionTextHorizontalAlignment, c.captionTextVerticalAlignment);
    }
    void visitClock(const InterfaceClock &c) override
    {
        result = "clock:" + common(c) + "," +
                 fields(c.clockValue, c.captionFontSize, c.spacing, c.captionTextHorizontalAlignment,
                        c.captionTextVerticalAlignment);
    }

private:
    // The fields shared by all controls. The object id is left out on purpose of comparison: a
    // clone has a different id and is still expected to give the same string.
    static QString common(const InterfaceControl &c)
    {
        return fields(c.ref, c.rect, c.name, c.text1, c.text2);
    }
};

// Takes the base class, so the kind of the actual object decides which visit method runs.
inline QString describe(const InterfaceControl &control)
{
    Describer describer;
    control.accept(describer);
    return describer.result;
}

// Separates fields with '|' and list items with ';'. The id lists are printed in stored order
// without sorting or removing repeats, so {9, 1, 9} gives "9;1;9" and a reader that changed the
// order would be caught.
inline QString describe(const InterfaceConfiguration &c)
{
    QStringList fonts, ids, switchers;
    for (const auto &entry : c.header.fonts)
        fonts << QStringLiteral("%1:%2").arg(entry.first).arg(entry.second);
    for (quint32 id : c.idList)
        ids << QString::number(id);
    for (quint32 id : c.pageSwitcherIds)
        switchers << QString::number(id);
    const InterfaceConfigurationHeader &h = c.header;
    return QStringList{h.name,
                       text(h.orientation),
                       text(h.width),
                       text(h.height),
                       QStringLiteral("%1x%2").arg(h.size.width()).arg(h.size.height()),
                       fonts.join(';'),
                       text(c.number),
                       text(c.firstId),
                       ids.join(';'),
                       switchers.join(';'),
                       text(c.secondId),
                       c.text,
                       text(c.mode),
                       text(c.value),
                       text(c.flag)}
        .join('|');
}

inline QString describe(const Theme &t)
{
    return t.uuid.toString() + "|" + text(t.revision);
}

// Gives the number of glyphs and their common measures but not the pixels. A test that cares about
// the pixels has to compare the glyphs as well.
inline QString describe(const FontData &f)
{
    return QStringList{text(f.id.number()),
                       f.id.name(),
                       f.family,
                       text(f.size),
                       text(f.style),
                       text(f.options),
                       text(quint64(f.glyphs.glyphs.size())),
                       text(f.glyphs.height),
                       text(f.glyphs.metricA),
                       text(f.glyphs.metricB)}
        .join('|');
}

// Raw bytes are printed as hex, which keeps zero bytes and unprintable ones visible. The shared
// image pointer must be set.
inline QString describe(const SharedImageData &image)
{
    return QString::fromLatin1(image.image->data.toHex() + "/" + image.image->hash.toHex() + "/") +
           text(image.image->extra);
}

// Each property reads as key, '=', kind, display name and typed value, so a changed value type
// shows even where the number is equal.
inline QString describe(const InterfaceSkin &skin)
{
    QStringList properties;
    for (const auto &entry : skin.properties) {
        const SkinProperty &p = *entry.second;
        properties << entry.first + "=" + text(qint32(p.getKind())) + ":" + p.displayName + ":" +
                          variantText(p.value);
    }
    return QStringList{skin.name, text(skin.value), properties.join(';'),
                       fields(skin.transition.time, skin.transition.type)}
        .join('/');
}

// Nested containers use different separators at each level. Tables are added even when empty, so a
// picture that moved to another table changes the string.
inline QString describe(const InterfaceTheme &t)
{
    QStringList tables, keys, sets, texts, kinds;
    for (const InterfaceTheme::ImageTable &table : t.imageTables) {
        QStringList entries;
        for (const auto &entry : table)
            entries << text(entry.first) + "=" + describe(entry.second);
        tables << entries.join(';');
    }
    for (const auto &entry : t.propertyKeyIds) {
        QStringList ids;
        for (quint32 id : entry.second)
            ids << text(id);
        // The key number is printed as signed: 0x80000000 becomes -2147483648. The ids after it
        // stay unsigned.
        keys << text(qint32(entry.first.number)) + "/" + entry.first.name + ":" + ids.join(',');
    }
    for (const auto &set : t.skinSets) {
        QStringList skins;
        for (const auto &skin : set.second->skins)
            skins << describe(skin.second);
        sets << text(set.first) + "{" + skins.join('+') + "}";
    }
    for (const auto &entry : t.texts)
        texts << text(entry.first) + "=" + entry.second;
    for (const auto &kind : t.objectProperties) {
        QStringList names;
        for (const auto &entry : kind.second)
            names << entry.first + "=" + variantText(entry.second);
        kinds << text(kind.first) + "{" + names.join(';') + "}";
    }
    return QStringList{t.name,         describe(t.image1), describe(t.image2), tables.join('/'),
                       keys.join(';'), sets.join('|'),     texts.join(';'),    kinds.join('|')}
        .join('|');
}

} // namespace ControlsDescribe
