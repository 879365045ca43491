#pragma once

#include "lx_objects/bitmap_font.h"
#include "lx_objects/clone.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"

#include <QString>

class InStream;
class OutStream;

// A numbered dynamic-text font with its rendered glyphs; dynamic text names
// it by object id.
class FontData : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 202;
    static constexpr quint32 ARRAY_ID = 11;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    FontData *clone() const override { return cloneWithoutId(*this); }

    UserObjectId id;
    QString family;
    quint32 size = 16;
    quint8 style = 0;
    quint8 options = 1;
    BitmapFont glyphs;
};
