#pragma once

// What the reported-object operations share: their identity, and the form of a
// payload whose root holds one array.

#include "agent/device_status.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace Cirrow {
namespace DeviceStatus {

using JsonAllocator = rapidjson::Document::AllocatorType;

// A string value owning a copy of the text up to its first zero byte.
inline rapidjson::Value json_string(const std::string &text, JsonAllocator &allocator)
{
    return rapidjson::Value(text.c_str(), allocator);
}

template <typename Derived> class OperationOf : public Operation
{
public:
    OperationType operation_type() const override { return Derived::TYPE; }
};

// Set operations hold a whole list; a newer one replaces it.
template <typename Derived, typename List> class ListSetOperation : public OperationOf<Derived>
{
public:
    explicit ListSetOperation(const List &list) : list_(list) {}
    bool empty() const override { return false; }
    bool polled() const override { return false; }
    void merge(Operation &newer) override
    {
        if (&newer != this)
            list_ = static_cast<const Derived &>(newer).list_;
    }
    const List &list() const { return list_; }

protected:
    List list_;
};

// {"<key>": [ fill(entry) for each item ]}
template <typename Items, typename Fill>
rapidjson::Document array_payload(const char *key, const Items &items, Fill fill)
{
    rapidjson::Document document(rapidjson::kObjectType);
    JsonAllocator &allocator = document.GetAllocator();
    rapidjson::Value array(rapidjson::kArrayType);
    array.Reserve(static_cast<rapidjson::SizeType>(items.size()), allocator);
    for (const auto &item : items) {
        rapidjson::Value entry(rapidjson::kObjectType);
        fill(entry, item, allocator);
        array.PushBack(entry, allocator);
    }
    document.AddMember(rapidjson::StringRef(key), array, allocator);
    return document;
}

// The text of an enumeration value; the empty text for a value the table lacks.
template <size_t N> const char *enum_text(int32_t value, const char *const (&table)[N])
{
    return value >= 0 && static_cast<size_t>(value) < N ? table[value] : "";
}

} // namespace DeviceStatus
} // namespace Cirrow
