#pragma once

// What a channel parameter and its elements ask of the fixture element that
// owns them.

#include <cstdint>

class PlayParam;

class PlayFixContext
{
public:
    enum Flag : uint32_t
    {
        VirtualIntensity = 0x0004,
        AdditiveWhite = 0x0080,
        HueTableElement = 0x1000
    };

    virtual ~PlayFixContext() = default;

    virtual uint32_t flags() const = 0;
    // The id of the fixture element object (array 3) the play element plays,
    // -1 when it refers to none: the plan feedback keeps one entry per
    // fixture element.
    virtual int32_t fixtureObjectId() const = 0;
    virtual bool hueComponentsEmpty() const = 0;
    virtual bool hasHueTable(uint32_t functionId) const = 0;
    virtual bool intensityTouched() const = 0;
    virtual void setIntensityTouched() = 0;
    virtual int32_t scaleValue(int32_t value, bool sixteenBit) const = 0;
    virtual int32_t masteredLevel(int32_t value) const = 0;
    virtual void setScale(uint32_t scale) = 0;
    virtual uint16_t hueComponent(uint32_t functionId) = 0;
    virtual uint32_t lumaWeight(int colour) const = 0;
    virtual PlayParam *param(uint32_t functionId) = 0;
    // A parameter's frame constants changed outside the element's own
    // updates (its inversion): whatever the element keeps of them follows.
    virtual void frameConstantsChanged() {}
};
