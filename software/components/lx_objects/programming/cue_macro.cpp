#include "lx_objects/programming/cue_macro.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

CueMacro::CueMacro(quint16 kind, quint32 value) : m_value(value)
{
    setKind(kind);
}

CueMacro::CueMacro(const CueMacro &o) : m_kind(o.m_kind), m_value(o.m_value)
{
    if (o.m_dali)
        m_dali = std::make_unique<DaliMacro>(*o.m_dali);
}

CueMacro &CueMacro::operator=(const CueMacro &o)
{
    if (this != &o) {
        m_kind = o.m_kind;
        m_value = o.m_value;
        m_dali = o.m_dali ? std::make_unique<DaliMacro>(*o.m_dali) : nullptr;
    }
    return *this;
}

void CueMacro::setKind(quint16 kind)
{
    m_kind = kind;
    m_dali.reset();
    if (kind == DALI_KIND)
        m_dali = std::make_unique<DaliMacro>();
}

void CueMacro::setDaliMacro(const DaliMacro &macro)
{
    setKind(DALI_KIND);
    *m_dali = macro;
}

bool CueMacro::operator==(const CueMacro &o) const
{
    if (m_kind != o.m_kind)
        return false;
    if (m_kind == DALI_KIND)
        return *m_dali == *o.m_dali;
    return m_value == o.m_value;
}

void CueMacro::read(InStream &in)
{
    const quint16 v = in.version();
    quint16 kind = 0;
    in >> kind;
    setKind(kind);
    if (v < 120) {
        quint32 word = 0;
        in >> word;
        if (kind == DALI_KIND)
            *m_dali = DaliMacro::fromPacked32(word);
        else
            m_value = word;
    } else if (v <= 176) {
        uint64_t word = 0;
        in >> word;
        if (kind == DALI_KIND)
            *m_dali = DaliMacro::fromPacked64(word);
        else
            m_value = quint32(word);
    } else if (kind == DALI_KIND) {
        in.beginTag(DaliMacro::TYPE_CODE);
        m_dali->read(in);
        in.endTag(DaliMacro::TYPE_CODE);
    } else {
        in >> m_value;
    }
}

void CueMacro::write(OutStream &out) const
{
    out << m_kind;
    if (m_kind == DALI_KIND) {
        out.beginTag(DaliMacro::TYPE_CODE, false);
        m_dali->write(out);
        out.endTag(DaliMacro::TYPE_CODE);
    } else {
        out << m_value;
    }
}
