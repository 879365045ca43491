#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"

#include <QString>

#include <map>

// Per project, a three-way switch for each optional area of the editor.
class GuiFeatures : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 100;
    static constexpr quint32 OBJECT_ID = 2;
    static constexpr int FEATURE_COUNT = 46;

    enum State
    {
        Disabled = 0,
        Auto = 1,
        Enabled = 2
    };

    GuiFeatures();

    int getFeature(int id) const;
    // Ids that the map does not hold are left out.
    void setFeature(int id, int state);
    const std::map<int, int> &features() const { return m_features; }

    static bool hasAuto(int id);
    static int defaultState(int id);
    // The edition picks the device model names that some texts carry.
    static QString featureName(int id, int edition = 0);
    static QString featureDescription(int id, int edition = 0);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    GuiFeatures *clone() const override { return cloneWithoutId(*this); }

private:
    std::map<int, int> m_features;
};
