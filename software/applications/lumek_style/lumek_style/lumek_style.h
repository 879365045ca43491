/*
 * Declares a Qt style and the palette it draws with, which adds theme-specific colours to the
 * standard roles. Palette text passes from load() to read(), which hands each name, colour and
 * group to setColour(); that method stores it in the extra table or in the QPalette base.
 * LumekStyle holds one such palette and offers it to its drawing overrides through the object, and
 * to its static helpers through installedPalette(). The file parser is not a template, so it
 * reaches a palette of any role type through callbacks.
 */
#pragma once

#include "tarnix_widgets/dpi.h"

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QMap>
#include <QMetaEnum>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>

class QIODevice;

// A QPalette with a table of extra colours by colour group (Active,
// Disabled, Inactive) and role of a meta-object enumeration, read from a
// theme's palette file.
template <class Role> class VastelPalette : public QPalette
{
public:
    // Active, Disabled and Inactive have the values 0, 1 and 2 in QPalette and index the table
    // directly. Current and All lie above that range, so the bounds checks reject them.
    static constexpr int GroupCount = 3;

    VastelPalette() = default;
    // Copies only the standard roles; the extra colours start as invalid QColors until they are
    // set.
    explicit VastelPalette(const QPalette& base) : QPalette(base) {}
    virtual ~VastelPalette() = default;

    // Looks the name up in Qt's meta-object data, so Role must be registered with Q_ENUM. The
    // range check keeps the result usable as a table index: an enumerator with the value 6 gives
    // nullopt, and setColour() then tries its name as a standard role.
    virtual std::optional<Role> roleFromName(const QString& name) const
    {
        const QMetaEnum roles = QMetaEnum::fromType<Role>();
        bool ok = false;
        const int value = roles.keyToValue(name.toLocal8Bit().constData(), &ok);
        if (!ok || value < 0 || value >= RoleCount)
            return std::nullopt;
        return Role(value);
    }
    // Writes one cell of the table; a group or role out of range is ignored.
    virtual void setRoleColour(ColorGroup group, Role role, const QColor& colour)
    {
        if (group >= 0 && group < GroupCount && int(role) >= 0 && int(role) < RoleCount)
            m_extra[size_t(group)][size_t(role)] = colour;
    }

    // An invalid QColor means either an index out of range or a colour that was never set, so
    // callers can test the result with isValid().
    QColor groupColour(ColorGroup group, Role role) const
    {
        if (group < 0 || group >= GroupCount || int(role) < 0 || int(role) >= RoleCount)
            return QColor();
        return m_extra[size_t(group)][size_t(role)];
    }
    // Follows the group this palette object has as current, not the state of the widget being
    // painted. Use groupColour() when the group is known.
    QColor colour(Role role) const { return groupColour(currentColorGroup(), role); }

    // A role of the enumeration or a standard role name; unknown names change nothing.
    void setColour(const QString& roleName, const QColor& colour, ColorGroup group)
    {
        // The enumeration is tried first, so a name found in both sets changes only the extra
        // table and hides the standard role.
        if (const std::optional<Role> role = roleFromName(roleName)) {
            // All is not a table index, so it is spread over the three real groups here. With
            // LumekStyle's roles, "Back" and All fill column 4 of rows 0, 2 and 1, while "Back"
            // and Disabled fill row 1 only. A call with All overwrites every group, so a separate
            // Disabled colour has to be set after it.
            if (group == All) {
                for (const ColorGroup each : {Active, Inactive, Disabled})
                    setRoleColour(each, *role, colour);
            } else {
                setRoleColour(group, *role, colour);
            }
            return;
        }
        const int standard = standardRoleFromName(roleName);
        if (standard < 0)
            return;
        if (group == All)
            setBrush(ColorRole(standard), QBrush(colour));
        else
            setBrush(group, ColorRole(standard), QBrush(colour));
    }

    // The palette file: lines split at ",\s"; "#" lines define variables
    // (first definition wins); other lines set a role for all groups and,
    // with a third part, the Disabled group.
    void read(QIODevice& device);
    // An unreadable file leaves the palette as it was.
    bool load(const QString& path = QStringLiteral("tnrl:/theme/palette.csv"));

    // A negative result means that the name is no standard role.
    static int standardRoleFromName(const QString& name);

private:
    // Must exceed the highest value in Role. ColourRole runs from 0 to 5 and fits exactly; a
    // seventh role needs a larger count here, or its colours are dropped.
    static constexpr int RoleCount = 6;
    std::array<std::array<QColor, RoleCount>, GroupCount> m_extra;
};

// Reads the palette file format into any palette that can take named colours.
namespace VastelPaletteFile {
// Longer lines are no palette lines; they are skipped whole.
constexpr int MaxLineLength = 4096;
// The callback hides the Role type, which lets one compiled parser serve every instantiation of
// VastelPalette.
void read(QIODevice& device, const std::function<void(const QString&, const QColor&, QPalette::ColorGroup)>& set);
int standardRole(const QString& name);
bool load(const QString& path, const std::function<void(QIODevice&)>& read);
} // namespace VastelPaletteFile

template <class Role> void VastelPalette<Role>::read(QIODevice& device)
{
    VastelPaletteFile::read(device, [this](const QString& role, const QColor& colour, ColorGroup group) {
        setColour(role, colour, group);
    });
}

template <class Role> bool VastelPalette<Role>::load(const QString& path)
{
    // Inside the lambda, read() is the member function, so the device supplied by the file loader
    // goes through the same path as a direct call.
    return VastelPaletteFile::load(path, [this](QIODevice& device) { read(device); });
}

template <class Role> int VastelPalette<Role>::standardRoleFromName(const QString& name)
{
    return VastelPaletteFile::standardRole(name);
}

// The application style: Fusion drawn flat and rounded in the colours of the
// theme's palette.
class LumekStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // The values are column indexes into the palette's extra table, and the enumerator names are
    // the keys that roleFromName() accepts. Renaming one therefore changes which names in a
    // palette file match.
    enum ColourRole { Positive = 0, PositiveText = 1, Negative = 2, NegativeText = 3, Back = 4, BackText = 5 };
    Q_ENUM(ColourRole)

    using Palette = VastelPalette<ColourRole>;

    // The default argument of VastelPalette::load() repeats this path as its own literal, so a
    // change here does not reach it.
    static constexpr const char* PALETTE_FILE = "tnrl:/theme/palette.csv";

    LumekStyle();
    ~LumekStyle() override;

    const Palette& palette() const { return oPalette; }

    // This override would hide the base overloads for QApplication and QPalette; the using
    // declaration below keeps them callable.
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    // Returns a plain QPalette by value, so the extra colours cannot travel with it; they are
    // available through palette().
    QPalette standardPalette() const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    // Qt uses these rectangles for mouse hit testing as well as for painting, so they have to
    // agree with what drawComplexControl() draws.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    static bool isEffectEnabled(const QStyle* style, Qt::UIEffect effect);

    // Drawing shared by the application's widgets.
    static void drawRoundedFrame(QPainter* painter, const QRectF& rect, const QPen& pen, const QBrush& brush,
                                 qreal radius);
    static void drawFrame(QPainter* painter, const QRectF& rect, const QColor& border, const QColor& fill, qreal radius);
    static void drawChevron(QPainter* painter, Qt::ArrowType arrow, const QRectF& rect, const QPen& pen);
    static void drawDot(QPainter* painter, const QPointF& centre, const QBrush& brush);
    static QColor shade(const QColor& colour, qreal factor);
    QIcon arrowIcon(Qt::ArrowType arrow, int devicePixelRatio) const;

    // The look functions over the installed style's palette.
    static const Palette& installedPalette();
    static QColor resolveColour(const QColor& colour);
    static QPalette positiveButtonPalette();
    static QPalette negativeButtonPalette();
    static QBrush sceneStateBrush(int sceneState, qreal devicePixelRatio);
    static QBrush stripeBrush(qreal halfTile, qreal devicePixelRatio, const QColor& ground, const QColor& stripe);
    static QIcon colourIcon(const QColor& colour, int size);
    static QIcon themedIcon(const QString& file, const QPalette& palette, int size);
    static QPixmap tintPixmap(const QPixmap& pixmap, const QColor& colour);
    static QPainterPath pillPath(const QRectF& rect);
    static QFont bodyFont();
    static QFont titleFont();

private:
    void drawArrow(Qt::ArrowType arrow, const QStyleOption* option, QPainter* painter) const;
    void drawButtonPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawFieldFrame(const QStyleOption* option, QPainter* painter) const;
    void drawCheckBoxIndicator(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawPushButtonLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawProgressChunk(const QStyleOption* option, QPainter* painter) const;
    void drawComboBoxLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawSpinBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    QRect groupBoxSubControlRect(const QStyleOptionComplex* option, SubControl subControl,
                                 const QWidget* widget) const;
    QRect scrollBarSubControlRect(const QStyleOptionComplex* option, SubControl subControl,
                                  const QWidget* widget) const;
    QColor themeColour(QPalette::ColorRole role, const QStyleOption* option) const;

    // As a static member it has no oPalette to read directly; installedPalette() is the static
    // route to the theme colours.
    static QPalette buttonPalette(ColourRole fill, ColourRole text);

    Palette oPalette;
    // Mutable so that const members can store icons in it. QMap does no locking, so such calls
    // must not run on several threads at once.
    mutable QMap<std::pair<int, int>, QIcon> oArrowIcons;
};
