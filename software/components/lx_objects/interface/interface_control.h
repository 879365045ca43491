#pragma once

#include "tarnix_core/archive/object_base.h"

#include <QRect>
#include <QString>
#include <QtGlobal>

// Construction state of the touch-interface controls; their fields' streams
// come with the touch interface itself.
class InterfaceControl : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 137;

    InterfaceControl() = default;
    // A copy belongs to no array.
    InterfaceControl(const InterfaceControl &o) : Archive::ObjectBase(o), pageId(o.pageId), rect(o.rect), name(o.name), label(o.label), script(o.script)
    {
        setObjectId(Archive::INVALID_OBJECT);
    }

    quint32 typeCode() const override = 0;
    // Controls are not cloned through the archive.
    InterfaceControl *clone() const override { return nullptr; }

    quint32 pageId = 0xFFFFFFFF;
    QRect rect;
    QString name;
    QString label;
    QString script;
};

class InterfaceButton : public InterfaceControl
{
public:
    static constexpr quint32 TYPE_CODE = 138;
    quint32 typeCode() const override { return TYPE_CODE; }

    quint32 targetId = 0xFFFFFFFF;
    quint8 mode = 0;
    quint32 holdTime = 500;
    quint32 repeatTime = 200;
    quint32 value = 0;
    quint32 reserved[3] = {};
    quint8 style = 255;
    quint32 fontSize = 16;
    bool latched = false;
    quint32 cornerRadius = 4;
    quint32 opacity = 128;
};

class InterfaceSlider : public InterfaceControl
{
public:
    static constexpr quint32 TYPE_CODE = 139;
    quint32 typeCode() const override { return TYPE_CODE; }

    bool horizontal = false;
    quint32 mode = 2;
    QString unit = QStringLiteral("%");
    quint32 minimum = 0;
    quint32 maximum = 100;
    quint32 value = 0;
    quint8 styleA = 255;
    quint8 styleB = 255;
    quint8 styleC = 255;
    quint32 trackWidth = 11;
    quint32 knobWidth = 11;
    bool inverted = false;
    double step = 0.2;
    quint32 fontSize = 6;
    quint32 cornerRadius = 4;
    quint32 opacity = 128;
    quint32 knobCornerRadius = 4;
    quint32 knobOpacity = 128;
};
