#pragma once

#include "lx_objects/gradient.h"
#include "lx_objects/interface/themed_interface_object.h"
#include "lx_objects/user_object_id.h"
#include "lx_objects/util/application_constants.h"

#include "tarnix_core/archive/object_base.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <QtGlobal>

class InStream;
class OutStream;

// The themed bar that switches between pages and shows page names, time and date.
class InterfacePageSwitcher : public Archive::ObjectBase, public ThemedInterfaceObject
{
public:
    static constexpr quint32 TYPE_CODE = 146;
    static constexpr quint32 ARRAY_ID = 25;
    static constexpr quint32 THEME_KIND = 5;

    InterfacePageSwitcher();

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    InterfacePageSwitcher *clone() const override;

    void accept(InterfaceRenderer &renderer) const override;
    void applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme) override;

    // The variant type of Gradient, registered once per process.
    static int gradientMetaType();
    static Gradient defaultBackgroundGradient();

    bool operator==(const InterfacePageSwitcher &o) const;
    bool operator!=(const InterfacePageSwitcher &o) const { return !(*this == o); }

    UserObjectId id;
    qint32 switcherFirst = 0;
    qint32 switcherSecond = 3;
    QVector<quint32> pageIds;
    quint32 configurationId = 0xFFFFFFFF;
    Gradient backgroundGradient;
    double backgroundOpacity = 0.5;
    quint32 buttonFontSize = 11;
    QString fontFamily = DefaultFontFamily;
    QString buttonTextColour = QStringLiteral("#b2b2b2");
    QString buttonHighlight = QStringLiteral("#4682B4");
    double buttonHighlightOpacity = 0.5;
    bool showPageNames = true;
    bool showTime = false;
    bool showDate = false;
    QString timeFormat = QStringLiteral("hh:mm");
    QString dateFormat = QStringLiteral("d/M/yyyy");
    bool dateTimeAtEnd = true;
    quint32 dateTimeFontSize = 11;
};

// A Gradient variant as its value, any other through the variant conversion;
// the default Gradient when that fails.
Gradient toGradient(const QVariant &value);
// A string variant as its value, any other converted; empty when that fails.
QString toText(const QVariant &value);
