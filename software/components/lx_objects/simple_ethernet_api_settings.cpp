/*
 * Reads and writes the settings through one shared field list, so both directions keep the same
 * order. Small adapters turn each step of that list into a stream operator.
 */
#include "lx_objects/simple_ethernet_api_settings.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

// Settings is deduced as const when writing, so one body serves both directions; a field added
// here is read and written alike.
template <typename Stream, typename Settings> void streamSettings(Stream &s, Settings &d)
{
    s.stream(d.enabled)
        .stream(d.listenPort)
        .stream(d.feedbackEnabled)
        .stream(d.feedbackAddress)
        .stream(d.feedbackPort);
}

struct ApiReader
{
    InStream &in;
    template <typename T> ApiReader &stream(T &value)
    {
        in >> value;
        return *this;
    }
};

struct ApiWriter
{
    OutStream &out;
    template <typename T> ApiWriter &stream(const T &value)
    {
        out << value;
        return *this;
    }
};

} // namespace

void SimpleEthernetApiSettings::read(InStream &in)
{
    ApiReader reader{in};
    streamSettings(reader, *this);
}

void SimpleEthernetApiSettings::write(OutStream &out) const
{
    ApiWriter writer{out};
    streamSettings(writer, *this);
}
