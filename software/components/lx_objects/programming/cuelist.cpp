#include "lx_objects/programming/cuelist.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <stdexcept>

namespace {
using ModelStreams::VECTOR_TAG;
}

void Cue::read(InStream &in)
{
    in.beginTag(Look::TYPE_CODE);
    look.read(in);
    in.endTag(Look::TYPE_CODE);
    macros.clear();
    if (in.version() < 91) {
        readStreamValue<qint32>(in);
        const quint16 count = readStreamValue<quint16>(in);
        if (count > in.bytesRemaining())
            throw std::runtime_error("Too many cue macros: " + std::to_string(count));
        for (quint16 i = 0; i < count; ++i) {
            const quint16 kind = readStreamValue<quint16>(in);
            const quint32 value = readStreamValue<quint32>(in);
            CueMacro macro(kind, value);
            if (kind == CueMacro::DALI_KIND)
                macro.setDaliMacro(DaliMacro::fromPacked32(value));
            macros.push_back(macro);
        }
    } else {
        in.beginTag(VECTOR_TAG);
        const quint32 count = StreamCount::read(in, "cue macros");
        for (quint32 i = 0; i < count; ++i) {
            CueMacro macro;
            in.beginTag(CueMacro::TYPE_CODE);
            macro.read(in);
            in.endTag(CueMacro::TYPE_CODE);
            macros.push_back(macro);
        }
        in.endTag(VECTOR_TAG);
    }
    in >> time;
}

void Cue::write(OutStream &out) const
{
    out.beginTag(Look::TYPE_CODE, true);
    look.write(out);
    out.endTag(Look::TYPE_CODE);
    out.beginTag(VECTOR_TAG, true);
    out << quint32(macros.size());
    for (const CueMacro &macro : macros) {
        out.beginTag(CueMacro::TYPE_CODE, true);
        macro.write(out);
        out.endTag(CueMacro::TYPE_CODE);
    }
    out.endTag(VECTOR_TAG);
    out << time;
}

void Cuelist::read(InStream &in)
{
    m_cues.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "cues");
    for (quint32 i = 0; i < count; ++i) {
        m_cues.emplace_back();
        in.beginTag(Cue::TYPE_CODE);
        m_cues.back().read(in);
        in.endTag(Cue::TYPE_CODE);
    }
    in.endTag(VECTOR_TAG);
}

void Cuelist::write(OutStream &out) const
{
    out.beginTag(VECTOR_TAG, true);
    out << quint32(m_cues.size());
    for (const Cue &cue : m_cues) {
        out.beginTag(Cue::TYPE_CODE, true);
        cue.write(out);
        out.endTag(Cue::TYPE_CODE);
    }
    out.endTag(VECTOR_TAG);
}

size_t Cuelist::findCue(qint32 time) const
{
    for (size_t i = 0; i < m_cues.size(); ++i)
        if (m_cues[i].time >= time)
            return i;
    return m_cues.size();
}

size_t Cuelist::insertCue(size_t position, qint32 time)
{
    position = std::min(position, m_cues.size());
    Cue cue;
    cue.time = time;
    m_cues.insert(m_cues.begin() + std::ptrdiff_t(position), cue);
    return position;
}

void Cuelist::removeCue(size_t position)
{
    if (position < m_cues.size())
        m_cues.erase(m_cues.begin() + std::ptrdiff_t(position));
}
