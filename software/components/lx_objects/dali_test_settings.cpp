/*
 * Streams and compares the DALI test settings and the two schedules inside them. A single template
 * fixes the field order of a schedule for both directions, and two small adapters let it run on an
 * input or an output stream. The settings write their two enable flags first, then the function
 * test and the duration test.
 */
#include "lx_objects/dali_test_settings.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

// One body for both directions: the same typed operations in the same order.
template <typename Stream, typename Schedule> void streamSchedule(Stream &s, Schedule &d)
{
    s.beginTag(DaliTestSchedule::TYPE_CODE);
    // The kind has to be streamed before the switch, because on reading the switch depends on the
    // value that just arrived; the same holds for subKind below. A default schedule (kind 2,
    // sub-kind 0) streams 0, 0, 2, then 1, 0, 1, 0.
    s &d.byteA &d.byteB &d.kind;
    switch (d.kind) {
    case 0:
        s &d.word;
        break;
    case 1:
        s &d.first &d.second;
        break;
    case 2:
        s &d.first &d.subKind;
        if (d.subKind == 0)
            s &d.second &d.third;
        else if (d.subKind == 1)
            s &d.value;
        break;
    case 3:
        s &d.first &d.word &d.subKind;
        if (d.subKind == 0)
            s &d.second;
        else if (d.subKind == 1)
            s &d.second &d.third;
        break;
    // Any other kind consists of the three leading bytes alone.
    default:
        break;
    }
    s.endTag(DaliTestSchedule::TYPE_CODE);
}

struct Reader
{
    InStream &in;
    void beginTag(quint32 tag) { in.beginTag(tag); }
    void endTag(quint32 tag) { in.endTag(tag); }
    // T keeps the exact field type, so reader and writer pick stream operators for the same width.
    // Returning the adapter allows chaining.
    template <typename T> Reader &operator&(T &value)
    {
        in >> value;
        return *this;
    }
};

struct Writer
{
    OutStream &out;
    void beginTag(quint32 tag) { out.beginTag(tag, false); }
    void endTag(quint32 tag) { out.endTag(tag); }
    template <typename T> Writer &operator&(const T &value)
    {
        out << value;
        return *this;
    }
};

} // namespace

// Fields that the kind read does not use keep their previous values.
void DaliTestSchedule::read(InStream &in)
{
    Reader reader{in};
    streamSchedule(reader, *this);
}

void DaliTestSchedule::write(OutStream &out) const
{
    Writer writer{out};
    streamSchedule(writer, *this);
}

// Compares all fields, including those the current kind does not stream.
bool DaliTestSchedule::operator==(const DaliTestSchedule &o) const
{
    return byteA == o.byteA && byteB == o.byteB && kind == o.kind && first == o.first &&
           subKind == o.subKind && second == o.second && third == o.third && word == o.word &&
           value == o.value;
}

void DaliTestSettings::read(InStream &in)
{
    in.beginTag(TYPE_CODE);
    in >> firstTestEnabled >> secondTestEnabled;
    functionTest.read(in);
    durationTest.read(in);
    in.endTag(TYPE_CODE);
}

void DaliTestSettings::write(OutStream &out) const
{
    out.beginTag(TYPE_CODE, true);
    out << firstTestEnabled << secondTestEnabled;
    functionTest.write(out);
    durationTest.write(out);
    out.endTag(TYPE_CODE);
}

bool DaliTestSettings::operator==(const DaliTestSettings &o) const
{
    return firstTestEnabled == o.firstTestEnabled && secondTestEnabled == o.secondTestEnabled &&
           functionTest == o.functionTest && durationTest == o.durationTest;
}
