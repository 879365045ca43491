#pragma once

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/directory_base.h"
#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <cstdint>

namespace Archive {

// The registry code of one directory instance; each instance specialises it
// next to the class it orders, e.g.
//   template <> struct DirectoryTypeCode<Trigger, 16> { static constexpr uint32_t value = 170; };
template <class T, uint32_t Id> struct DirectoryTypeCode;

} // namespace Archive

// Fixes the ordered class and its array in the type; adds no field.
template <class T, uint32_t Id> class Directory : public DirectoryBase
{
public:
    static constexpr uint32_t ArrayId = Id;
    ~Directory() override = default;
};

// The stored order of the objects of array Id. T may stay incomplete: the
// directory only ever holds ObjectIds.
template <class T, uint32_t Id> class ArchiveDirectory : public Archive::ObjectBase, public Directory<T, Id>
{
public:
    static constexpr uint32_t ObjectFrameCode = Archive::ObjectBase::TypeCode;
    static constexpr uint32_t DirectoryFrameCode = DirectoryBase::TypeCode;
    // Errors of the numbering operations, as the archive numbers them.
    static constexpr int32_t NumberAlreadyUsed = 28;
    static constexpr int32_t NumberNotUsed = 31;
    static constexpr int32_t ObjectNotPresent = 32;

    void read(InStream &stream) override
    {
        stream.beginTag(ObjectFrameCode);
        stream.endTag(ObjectFrameCode);
        stream.beginTag(DirectoryFrameCode);
        DirectoryBase::read(stream);
        stream.endTag(DirectoryFrameCode);
    }

    void write(OutStream &stream) const override
    {
        stream.beginTag(ObjectFrameCode, true);
        stream.endTag(ObjectFrameCode);
        stream.beginTag(DirectoryFrameCode, true);
        DirectoryBase::write(stream);
        stream.endTag(DirectoryFrameCode);
    }

    uint32_t typeCode() const override { return Archive::DirectoryTypeCode<T, Id>::value; }

    ArchiveDirectory *clone() const override
    {
        auto *copy = new ArchiveDirectory(*this);
        copy->setObjectId(Archive::INVALID_OBJECT);
        return copy;
    }

    bool contains(Archive::ObjectId object) const { return this->m_byObject.count(object) != 0; }
    bool isUsed(DirectoryBase::decimal number) const { return this->m_byPosition.count(number) != 0; }

    // Throws ObjectNotPresent for an object without a number.
    DirectoryBase::decimal numberOf(Archive::ObjectId object) const
    {
        const auto it = this->m_byObject.find(object);
        if (it == this->m_byObject.end())
            fail(ObjectNotPresent, object);
        return it->second;
    }

    // Throws NumberNotUsed for a free number.
    Archive::ObjectId objectAt(DirectoryBase::decimal number) const
    {
        const auto it = this->m_byPosition.find(number);
        if (it == this->m_byPosition.end())
            fail(NumberNotUsed, Archive::INVALID_OBJECT);
        return it->second;
    }

    // Gives an object a number; an object that already has one moves to it.
    void assign(Archive::ObjectId object, DirectoryBase::decimal number)
    {
        const auto used = this->m_byPosition.find(number);
        if (used != this->m_byPosition.end() && used->second != object)
            fail(NumberAlreadyUsed, object);
        const auto old = this->m_byObject.find(object);
        if (old != this->m_byObject.end())
            this->m_byPosition.erase(old->second);
        this->m_byPosition[number] = object;
        this->m_byObject[object] = number;
    }

    // Moves a numbered object to a free number.
    void renumber(Archive::ObjectId object, DirectoryBase::decimal number)
    {
        if (!contains(object))
            fail(ObjectNotPresent, object);
        assign(object, number);
    }

    // Frees the number of an object.
    void remove(Archive::ObjectId object)
    {
        const auto it = this->m_byObject.find(object);
        if (it == this->m_byObject.end())
            fail(ObjectNotPresent, object);
        this->m_byPosition.erase(it->second);
        this->m_byObject.erase(it);
    }

    // Frees a number and the object's entry with it.
    void removeNumber(DirectoryBase::decimal number)
    {
        const auto it = this->m_byPosition.find(number);
        if (it == this->m_byPosition.end())
            fail(NumberNotUsed, Archive::INVALID_OBJECT);
        this->m_byObject.erase(it->second);
        this->m_byPosition.erase(it);
    }

private:
    [[noreturn]] static void fail(int32_t code, Archive::ObjectId object)
    {
        throw Archive::archive_exception(code, object, Id, 0);
    }
};
