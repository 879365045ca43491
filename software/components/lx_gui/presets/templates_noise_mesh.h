#pragma once

#include "lx_gui/presets/templates_patterns.h"

#include <array>
#include <vector>

namespace PresetTemplates {

class ColourStormPresetTemplate : public GradientNoiseTemplate
{
    PRESET_TEMPLATE_BUILT_IN(ColourStormPresetTemplate)
    using GradientNoiseTemplate::GradientNoiseTemplate;

    const std::vector<RGBData> &memory() const { return m_memory; }

protected:
    bool doLoad(const ContentParameters &block) override;
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;

private:
    void rebuildGradient(ContentParameters &block) const;
    void setCount(ContentParameters &block, qint64 count);

    std::vector<RGBData> m_memory;
    quint32 m_count = 0;
};

class MagmaFlowPresetTemplate : public GradientNoiseTemplate
{
    PRESET_TEMPLATE_BUILT_IN(MagmaFlowPresetTemplate)
    using GradientNoiseTemplate::GradientNoiseTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;

private:
    void setStrength(ContentParameters &block, double strength) const;
};

class NeoPresetTemplate : public GradientNoiseTemplate
{
    PRESET_TEMPLATE_BUILT_IN(NeoPresetTemplate)
    using GradientNoiseTemplate::GradientNoiseTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
};

class PlasmaWebPresetTemplate : public GradientNoiseTemplate
{
    PRESET_TEMPLATE_BUILT_IN(PlasmaWebPresetTemplate)
    using GradientNoiseTemplate::GradientNoiseTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;

private:
    // p1 to p4; the gradient is mirrored about p4.
    const std::array<quint16, 4> m_positions{12341, 24681, 28937, 32768};
};

class CurtainsInTheBreezePresetTemplate : public GradientMeshTemplate
{
    PRESET_TEMPLATE_BUILT_IN(CurtainsInTheBreezePresetTemplate)
    using GradientMeshTemplate::GradientMeshTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
};

class FluctuationPresetTemplate : public GradientMeshTemplate
{
    PRESET_TEMPLATE_BUILT_IN(FluctuationPresetTemplate)
    using GradientMeshTemplate::GradientMeshTemplate;

protected:
    bool doLoad(const ContentParameters &block) override;
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;

private:
    ColourMemory m_memory;
};

} // namespace PresetTemplates
