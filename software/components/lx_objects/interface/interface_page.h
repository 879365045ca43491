/*
 * Declares a page record and the navigation block nested in it. Both compare field by field and
 * stream themselves, and the page also hands itself to a renderer.
 */
#pragma once

#include "lx_objects/gradient.h"
#include "lx_objects/interface/themed_interface_object.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

class InStream;
class OutStream;

// The navigation settings a page carries for the panel.
struct NavigationButtons
{
    static constexpr quint32 TYPE_CODE = 144;

    // Both numbers are streamed as single unsigned bytes, so they must stay within 0 to 255 to
    // survive a round trip.
    qint32 navigationFirst = 0;
    qint32 navigationSecond = 0;
    QVector<quint8> navigationList;

    // The fields inside tag 144.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const NavigationButtons &o) const
    {
        return navigationFirst == o.navigationFirst && navigationSecond == o.navigationSecond &&
               navigationList == o.navigationList;
    }
};

// One page of an interface configuration and the controls placed on it.
class InterfacePage : public Archive::ObjectBase, public ThemedInterfaceObject
{
public:
    static constexpr quint32 TYPE_CODE = 145;
    static constexpr quint32 ARRAY_ID = 24;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    InterfacePage *clone() const override;

    void accept(InterfaceRenderer &renderer) const override;
    // Pages hold nothing a theme provides.
    void applyTheme(const InterfaceTheme &, const InterfaceTheme *) override {}

    // The id takes part, so two pages with the same content but different ids are unequal.
    bool operator==(const InterfacePage &o) const;
    bool operator!=(const InterfacePage &o) const { return !(*this == o); }

    UserObjectId id;
    // The largest quint32 is the starting value of this and the other references, so a fresh page
    // differs from one that refers to 0.
    quint32 pageRef = 0xFFFFFFFF;
    QString pageText;
    Gradient gradient;
    quint32 firstRef = 0xFFFFFFFF;
    quint32 secondRef = 0xFFFFFFFF;
    // Written as one byte, like the navigation numbers.
    qint32 pageMode = 3;
    QVector<quint32> controlIds;
    quint32 usedObjectId = 0xFFFFFFFF;
    quint32 configurationId = 0xFFFFFFFF;
    QString pageText2;
    NavigationButtons navigation;
};
