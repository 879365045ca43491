#pragma once

#include "tarnix_widgets/dpi.h"

#include <QColor>
#include <QHash>
#include <QPalette>
#include <QProxyStyle>
#include <QString>

#include <array>

class QIODevice;

class VastelPalette;

// The application style: "Fusion" with the colours of the theme's palette file.
class LumekStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // The standard palette roles, then the style's own.
    enum ColourRole {
        Positive = QPalette::NColorRoles,
        PositiveText,
        Negative,
        NegativeText,
        Back,
        BackText,
        ColourRoleCount
    };

    static constexpr const char* PALETTE_FILE = "tnrl:/theme/palette.csv";

    LumekStyle();
    ~LumekStyle() override;

    QPalette standardPalette() const override;
    const VastelPalette& palette() const { return *m_palette; }

private:
    std::unique_ptr<VastelPalette> m_palette;
};

// Colours by role and colour group, read from the palette file format: lines split at a comma
// followed by white space; "#RRGGBB, name" names a colour; "Role, name[, disabled name]" sets a
// role in every group and, with a third part, the disabled group. Unknown names are ignored.
class VastelPalette
{
public:
    VastelPalette();

    bool load(const QString& path);
    void read(QIODevice& device);

    QColor colour(int role, QPalette::ColorGroup group = QPalette::Active) const;
    QPalette palette() const;

    // The role for its name: a standard palette role name or one of the six extra roles; -1 if none.
    static int roleNamed(const QString& name);

private:
    void setRole(int role, const QColor& all, const QColor* disabled);

    QHash<QString, QColor> m_named;
    std::array<std::array<QColor, QPalette::NColorGroups>, LumekStyle::ColourRoleCount> m_colours;
};

// The style's sizes scale with the primary screen's logical DPI divided by 96
// (the widget kit's dpiScaled).
