/*
 * Streams a page switcher and merges theme values into it. applyTheme sends each themed field
 * through one of two helpers: three fields are compared here in their own types, while the rest
 * leave the decision to the theme. Both helpers look values up under the same theme kind and
 * convert them before storing. The conversion functions at the end fall back to a default value
 * when a variant cannot be converted.
 */
#include "lx_objects/interface/interface_page_switcher.h"

#include "lx_objects/clone.h"
#include "lx_objects/interface/interface_theme.h"
#include "lx_objects/model_streams.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

using namespace ModelStreams;

namespace {

// Reads one themed field through the theme's own rule for taking over values.
template <typename Convert, typename Field>
void applyValue(const InterfaceTheme &theme, const InterfaceTheme *previous, const char *name, Field &field,
                const QVariant &current, Convert convert)
{
    // valueToApply fills this and reports whether to take it; on false the field stays as it was.
    QVariant value;
    if (theme.valueToApply(previous, InterfacePageSwitcher::THEME_KIND, QLatin1String(name), current, value))
        field = convert(value);
}

// The first three themed fields compare in their own types rather than as variants.
template <typename Field, typename Convert>
void applyConverted(const InterfaceTheme &theme, const InterfaceTheme *previous, const char *name,
                    Field &field, Convert convert)
{
    const QString key = QLatin1String(name);
    const QVariant value = theme.propertyValue(InterfacePageSwitcher::THEME_KIND, key);
    // An invalid variant means the new theme offers nothing for this key, so the field is kept.
    if (!value.isValid())
        return;
    // With a previous theme, a field follows the new one only while it still equals the old
    // theme's value. If the old theme gave "#b2b2b2" and the field holds "#ff0000", they differ
    // and the field stays; if it holds "#b2b2b2", it takes the new value. Without a previous
    // theme, any valid value is applied.
    if (previous) {
        const QVariant old = previous->propertyValue(InterfacePageSwitcher::THEME_KIND, key);
        if (!old.isValid() || !(convert(old) == field))
            return;
    }
    field = convert(value);
}

} // namespace

InterfacePageSwitcher::InterfacePageSwitcher() : backgroundGradient(defaultBackgroundGradient()) {}

Gradient InterfacePageSwitcher::defaultBackgroundGradient()
{
    // A local static is initialised once, even with concurrent first callers, and each caller
    // receives its own copy.
    static const Gradient shared = [] {
        Gradient gradient;
        gradient.setStops({GradientStop::fromStream(0.0, 0x00000000),
                           GradientStop::fromStream(0.3, 0x003F3F3F),
                           GradientStop::fromStream(1.0, 0x00000000)});
        return gradient;
    }();
    return shared;
}

int InterfacePageSwitcher::gradientMetaType()
{
    // The id is cached because toGradient asks for it on each call.
    static const int id = qRegisterMetaType<Gradient>("Gradient");
    return id;
}

void InterfacePageSwitcher::read(InStream &in)
{
    const quint16 version = in.version();
    // Versions 14 to 299 store the name and then the number as plain fields. Below 14 no identity
    // is stored, and id keeps its prior value.
    if (version >= 300) {
        id = readTaggedUserId(in);
    } else if (version >= 14) {
        QString name;
        quint32 number = 0;
        in >> name >> number;
        id = UserObjectId(number, name);
    }
    // The stream holds single bytes while the fields are 32-bit, so reading straight into the
    // fields would consume the wrong width.
    quint8 first = 0;
    quint8 second = 0;
    in >> first >> second;
    switcherFirst = first;
    switcherSecond = second;
    readIdList(in, pageIds, "page switcher pages");
    // Versions below 4 have one more value here; left unread, it would be taken for
    // configurationId.
    if (version < 4) {
        quint32 obsolete = 0;
        in >> obsolete;
    }
    in >> configurationId;
    backgroundGradient.read(in);
    in >> backgroundOpacity >> buttonFontSize;
    // Streams older than version 76 leave fontFamily at its current value, which is
    // DefaultFontFamily on a new object.
    if (version >= 76)
        in >> fontFamily;
    in >> buttonTextColour >> buttonHighlight >> buttonHighlightOpacity >> showPageNames >> showTime >>
        showDate >> timeFormat >> dateFormat >> dateTimeAtEnd >> dateTimeFontSize;
}

void InterfacePageSwitcher::write(OutStream &out) const
{
    writeUserId(out, id);
    out << quint8(switcherFirst) << quint8(switcherSecond);
    writeIdList(out, pageIds);
    out << configurationId;
    backgroundGradient.write(out);
    // fontFamily is written unconditionally, the layout that read expects from version 76 on.
    out << backgroundOpacity << buttonFontSize << fontFamily << buttonTextColour << buttonHighlight
        << buttonHighlightOpacity << showPageNames << showTime << showDate << timeFormat << dateFormat
        << dateTimeAtEnd << dateTimeFontSize;
}

InterfacePageSwitcher *InterfacePageSwitcher::clone() const
{
    return cloneWithoutId(*this);
}

void InterfacePageSwitcher::accept(InterfaceRenderer &renderer) const
{
    renderer.visitPageSwitcher(*this);
}

void InterfacePageSwitcher::applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme)
{
    // fontFamily, pageIds and the switcher numbers have no theme key below, so a theme change
    // leaves them alone.
    const InterfaceTheme &t = newTheme;
    const InterfaceTheme *p = previousTheme;
    applyConverted(t, p, "backgroundGradient", backgroundGradient, toGradient);
    applyConverted(t, p, "buttonTextColour", buttonTextColour, toText);
    applyConverted(t, p, "buttonHighlight", buttonHighlight, toText);

    // A variant that Qt cannot convert gives 0.0, false or 0 from these three, not an error.
    const auto toDouble = [](const QVariant &v) { return v.toDouble(); };
    const auto toBool = [](const QVariant &v) { return v.toBool(); };
    const auto toSize = [](const QVariant &v) { return quint32(v.toInt()); };
    applyValue(t, p, "backgroundOpacity", backgroundOpacity, QVariant(backgroundOpacity), toDouble);
    applyValue(t, p, "buttonFontSize", buttonFontSize, QVariant(buttonFontSize), toSize);
    applyValue(t, p, "buttonHighlightOpacity", buttonHighlightOpacity, QVariant(buttonHighlightOpacity),
               toDouble);
    applyValue(t, p, "showPageNames", showPageNames, QVariant(showPageNames), toBool);
    applyValue(t, p, "showTime", showTime, QVariant(showTime), toBool);
    applyValue(t, p, "showDate", showDate, QVariant(showDate), toBool);
    applyValue(t, p, "timeFormat", timeFormat, QVariant(timeFormat), toText);
    applyValue(t, p, "dateFormat", dateFormat, QVariant(dateFormat), toText);
    applyValue(t, p, "dateTimeAtEnd", dateTimeAtEnd, QVariant(dateTimeAtEnd), toBool);
    applyValue(t, p, "dateTimeFontSize", dateTimeFontSize, QVariant(dateTimeFontSize), toSize);
}

bool InterfacePageSwitcher::operator==(const InterfacePageSwitcher &o) const
{
    return id == o.id && switcherFirst == o.switcherFirst && switcherSecond == o.switcherSecond &&
           pageIds == o.pageIds && configurationId == o.configurationId &&
           backgroundGradient == o.backgroundGradient && backgroundOpacity == o.backgroundOpacity &&
           buttonFontSize == o.buttonFontSize && fontFamily == o.fontFamily &&
           buttonTextColour == o.buttonTextColour && buttonHighlight == o.buttonHighlight &&
           buttonHighlightOpacity == o.buttonHighlightOpacity && showPageNames == o.showPageNames &&
           showTime == o.showTime && showDate == o.showDate && timeFormat == o.timeFormat &&
           dateFormat == o.dateFormat && dateTimeAtEnd == o.dateTimeAtEnd &&
           dateTimeFontSize == o.dateTimeFontSize;
}

Gradient toGradient(const QVariant &value)
{
    const int type = InterfacePageSwitcher::gradientMetaType();
    if (value.userType() == type)
        return value.value<Gradient>();
    // convert changes the variant in place, so it works on a copy and the caller's value stays
    // intact.
    QVariant converted = value;
    if (converted.convert(type))
        return converted.value<Gradient>();
    return Gradient();
}

QString toText(const QVariant &value)
{
    if (value.userType() == QMetaType::QString)
        return value.toString();
    QVariant converted = value;
    if (converted.convert(QMetaType::QString))
        return converted.toString();
    return QString();
}
