#include "agent/timeline_v2_params.h"

#include <utility>

namespace Cirrow {

TimelineV2Params::TimelineV2Params() : start_method_(new TimelineV2ManualStartMethod) {}

TimelineV2Params::TimelineV2Params(const TimelineV2Params &other)
    : description(other.description), repeat(other.repeat), relay_output(other.relay_output),
      start_method_(other.start_method_->clone())
{}

TimelineV2Params &TimelineV2Params::operator=(const TimelineV2Params &other)
{
    TimelineV2Params copy(other);
    std::swap(description, copy.description);
    std::swap(repeat, copy.repeat);
    std::swap(relay_output, copy.relay_output);
    std::swap(start_method_, copy.start_method_);
    return *this;
}

TimelineV2Params::~TimelineV2Params() = default;

void TimelineV2Params::set_start_method(const TimelineV2StartMethod &method)
{
    std::unique_ptr<TimelineV2StartMethod> copy(method.clone());
    start_method_ = std::move(copy);
}

} // namespace Cirrow
