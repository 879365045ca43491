/*
 * Streams a font record field by field, with read and write keeping one shared field order.
 */
#include "lx_objects/interface/interface_font.h"

#include "lx_objects/clone.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void InterfaceFont::read(InStream &in)
{
    in >> filePath >> number;
    // Streams before version 120 hold no slot byte, so slot keeps its previous value.
    if (in.version() >= 120) {
        quint8 stored = 0;
        in >> stored;
        slot = stored;
    }
    in >> resourceId >> name;
}

void InterfaceFont::write(OutStream &out) const
{
    out << filePath << number << quint8(slot) << resourceId << name;
}

InterfaceFont *InterfaceFont::clone() const
{
    return cloneWithoutId(*this);
}
