#pragma once

#include <cstdint>
#include <string>

namespace Cirrow {

// How a version-2 timeline is started; one small class per rule.
class TimelineV2StartMethod
{
public:
    virtual ~TimelineV2StartMethod() = default;

    uint32_t get_type() const { return get_type_impl(); }
    // The caller owns the copy.
    TimelineV2StartMethod *clone() const { return clone_impl(); }

protected:
    virtual uint32_t get_type_impl() const = 0;
    virtual TimelineV2StartMethod *clone_impl() const = 0;
};

namespace detail {
template <uint32_t Kind, typename Derived> class TimelineV2StartMethodOf : public TimelineV2StartMethod
{
protected:
    uint32_t get_type_impl() const override { return Kind; }
    TimelineV2StartMethod *clone_impl() const override
    {
        return new Derived(static_cast<const Derived &>(*this));
    }
};
} // namespace detail

class TimelineV2ManualStartMethod : public detail::TimelineV2StartMethodOf<0, TimelineV2ManualStartMethod>
{
};

class TimelineV2TimeStartMethod : public detail::TimelineV2StartMethodOf<1, TimelineV2TimeStartMethod>
{
public:
    std::string time;
};

class TimelineV2DateStartMethod : public detail::TimelineV2StartMethodOf<2, TimelineV2DateStartMethod>
{
public:
    std::string start_date;
    std::string end_date;
    std::string time;
};

class TimelineV2SunsetStartMethod : public detail::TimelineV2StartMethodOf<3, TimelineV2SunsetStartMethod>
{
public:
    int32_t offset = 0;
};

class TimelineV2SunsetDateStartMethod
    : public detail::TimelineV2StartMethodOf<4, TimelineV2SunsetDateStartMethod>
{
public:
    int32_t offset = 0;
    std::string start_date;
    std::string end_date;
};

class TimelineV2SunriseStartMethod : public detail::TimelineV2StartMethodOf<5, TimelineV2SunriseStartMethod>
{
public:
    int32_t offset = 0;
};

class TimelineV2SunriseDateStartMethod
    : public detail::TimelineV2StartMethodOf<6, TimelineV2SunriseDateStartMethod>
{
public:
    int32_t offset = 0;
    std::string start_date;
    std::string end_date;
};

class TimelineV2ClosureInput1StartMethod
    : public detail::TimelineV2StartMethodOf<7, TimelineV2ClosureInput1StartMethod>
{
};

class TimelineV2ClosureInput2StartMethod
    : public detail::TimelineV2StartMethodOf<8, TimelineV2ClosureInput2StartMethod>
{
};

} // namespace Cirrow
