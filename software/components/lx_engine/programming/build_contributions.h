#pragma once

#include <QtGlobal>

#include <functional>

class LookBuilder;
class TargetExpansion;
class TimelineFragment;

// What a timeline element adds to the look of the cue at a time point: its
// programming where it starts and its release where it ends.
namespace TimelineElBuild {

// Called per pixel-matrix target of a 2D element with its row and the matrix id.
using TargetFunction =
    std::function<void(const TimelineFragment &element, LookBuilder &builder, int row, quint32 targetId)>;

void buildStart(const TimelineFragment &element, LookBuilder &builder, quint32 dbId = 0);
void buildRelease(const TimelineFragment &element, LookBuilder &builder, quint32 dbId = 0);
void buildTargets(const TimelineFragment &element, LookBuilder &builder, const TargetFunction &function,
                  quint32 dbId = 0);

void buildStrobe(const TimelineFragment &element, const TargetExpansion &expansion, LookBuilder &builder,
                 quint32 dbId = 0);
void buildShimmer(const TimelineFragment &element, const TargetExpansion &expansion, LookBuilder &builder,
                  quint32 dbId = 0);
void buildBrimstone(const TimelineFragment &element, const TargetExpansion &expansion, LookBuilder &builder,
                    quint32 dbId = 0);
void buildColourFade(const TimelineFragment &element, const TargetExpansion &expansion, LookBuilder &builder,
                     quint32 dbId = 0);

} // namespace TimelineElBuild

// The element that makes a controller play the element's rendered frame array
// over one pixel matrix (content kinds 200, 203, 207, 211, 217 and 219).
void frameReferenceElement(const TimelineFragment &element, LookBuilder &builder, int row, quint32 targetId);
