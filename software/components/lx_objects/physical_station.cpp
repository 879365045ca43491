/*
 * Streams the station's own fields after those of Station. The base part must come first, since
 * the model class decides whether the extra word is present.
 */
#include "lx_objects/physical_station.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void PhysicalStation::read(InStream &in)
{
    Station::read(in);
    in >> reference1 >> number >> value >> reference2;
    if (model.modelClass == EXTRA_WORD_CLASS)
        in >> extra;
}

void PhysicalStation::write(OutStream &out) const
{
    Station::write(out);
    out << reference1 << number << value << reference2;
    if (model.modelClass == EXTRA_WORD_CLASS)
        out << extra;
}
