#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/interface/renderable_interface_object.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QSize>
#include <QString>

#include <map>
#include <set>
#include <vector>

class InStream;
class OutStream;

// The screen of one touch-panel interface and its fonts by slot.
struct InterfaceConfigurationHeader
{
    static constexpr quint32 TYPE_CODE = 135;

    // Tags included.
    void read(InStream &in);
    void write(OutStream &out) const;
    // (width, height) when the orientation is 1, turned otherwise.
    void updateSize();

    QString name;
    qint32 orientation = 1;
    quint16 width = 480;
    quint16 height = 272;
    QSize size = QSize(480, 272);
    std::map<quint8, qint32> fonts;
};

// One touch-panel interface of the older panels: its header, page switchers
// and values the project carries without reading them.
class InterfaceConfiguration : public Archive::ObjectBase, public RenderableInterfaceObject
{
public:
    static constexpr quint32 TYPE_CODE = 136;
    static constexpr quint32 ARRAY_ID = 22;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    InterfaceConfiguration *clone() const override { return cloneWithoutId(*this); }
    void accept(InterfaceRenderer &renderer) const override;

    // -1 when the slot has no font.
    qint32 fontForSlot(quint8 slot) const;
    // Font -1 clears the slot; otherwise only an empty slot takes the font.
    void setFontForSlot(quint8 slot, qint32 fontId);
    void removePageSwitcher(quint32 id);

    InterfaceConfigurationHeader header;
    quint32 number = 0;
    quint32 firstId = 0xFFFFFFFF;
    std::vector<quint32> idList;
    std::set<quint32> pageSwitcherIds;
    quint32 secondId = 0xFFFFFFFF;
    QString text;
    qint32 mode = 3;
    qint32 value = 0;
    bool flag = false;
};

template <> struct Archive::ArrayOf<InterfaceConfiguration>
{
    static constexpr ArrayId value = InterfaceConfiguration::ARRAY_ID;
};
