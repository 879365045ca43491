#pragma once

#include <cstdint>
#include <map>

class InStream;
class OutStream;

// A persistent order of the objects of one array: positions (decimals, so an
// object can go between two others) to ObjectIds and back.
class DirectoryBase
{
public:
    using decimal = double;
    static constexpr uint32_t TypeCode = 53;

    virtual ~DirectoryBase();

    void read(InStream &stream);
    void write(OutStream &stream) const;

    const std::map<decimal, uint32_t> &byPosition() const { return m_byPosition; }
    const std::map<uint32_t, decimal> &byObject() const { return m_byObject; }

protected:
    std::map<decimal, uint32_t> m_byPosition;
    std::map<uint32_t, decimal> m_byObject;
};
