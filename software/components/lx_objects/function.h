#pragma once

#include "lx_objects/clone.h"
#include "tarnix_core/archive/object_base.h"

#include <QString>

// What a fixture-model parameter controls; its object id is the function id.
class Function : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 123;

    enum Category : qint32
    {
        Intensity = 0x01,
        Position = 0x02,
        Colour = 0x04,
        Beam = 0x08,
        Shape = 0x10,
        Movement = 0x20,
        Lens = 0x40,
        Auxiliary = 0x80,
    };

    Function() = default;
    Function(const QString &name, qint32 categories) : m_name(name), m_categories(categories) {}

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Function *clone() const override { return cloneWithoutId(*this); }

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    qint32 categories() const { return m_categories; }
    void setCategories(qint32 categories) { m_categories = categories; }

private:
    QString m_name;
    qint32 m_categories = 0;
};

// The behaviours a parameter range can have, named by keywords in its name.
namespace RangeMode {
constexpr quint32 TYPE_CODE = 112;
constexpr int COUNT = 11;
QString keyword(int index);
// The mode bit set of a range name: bit i when the name holds keyword i.
quint16 modeBitsOf(const QString &rangeName);
} // namespace RangeMode
