#pragma once

#include "agent/timeline_v2_start_method.h"

#include <memory>
#include <string>

namespace Cirrow {

// A version-2 timeline as the engine reports it; owns its start method.
class TimelineV2Params
{
public:
    std::string description;
    bool repeat = false;
    bool relay_output = false;

    TimelineV2Params();
    TimelineV2Params(const TimelineV2Params &other);
    TimelineV2Params &operator=(const TimelineV2Params &other);
    ~TimelineV2Params();

    const TimelineV2StartMethod &get_start_method() const { return *start_method_; }
    // Stores a copy; the caller keeps its object.
    void set_start_method(const TimelineV2StartMethod &method);

private:
    std::unique_ptr<TimelineV2StartMethod> start_method_;
};

class TimelineV2Update
{
public:
    bool active = false;

    bool has_new_params() const { return !params_unset_; }
    const TimelineV2Params &get_new_params() const { return new_params_; }
    void set_new_params(const TimelineV2Params &params)
    {
        new_params_ = params;
        params_unset_ = false;
    }

private:
    bool params_unset_ = true;
    TimelineV2Params new_params_;
};

} // namespace Cirrow
