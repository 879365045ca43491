/*
 * Holds a fixed array of five sources and streams it as one archive object; the reader takes
 * exactly SOURCE_COUNT slots, so that number is part of the stored format.
 */
#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"

#include <QtGlobal>

#include <array>

// The five Ethernet input sources every project keeps.
class EthernetSources : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 106;
    static constexpr quint32 OBJECT_ID = 5;
    static constexpr int SOURCE_COUNT = 5;

    struct Source
    {
        // Streamed as one byte, so only 0 to 255 survives a save.
        int mode = 0;
        quint32 address = 0xE0000001;
        quint16 port = 0;
    };

    std::array<Source, SOURCE_COUNT> sources{};

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    EthernetSources *clone() const override { return cloneWithoutId(*this); }
};
