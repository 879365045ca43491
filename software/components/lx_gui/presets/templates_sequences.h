/*
 * Declares templates that edit pattern-driven colour sequences held in a ContentParameters block.
 * They form two families under PatternSequenceTemplate: one has a colour list of variable length
 * backed by a ColourMemory, the other a fixed set of colours. The two middle classes declare the
 * shared property handling and default writers, while the presets below them supply limits, counts
 * and divisors through small virtual functions and override further hooks where they differ. Each
 * hook receives the block as an argument, so the block and the template's own state have to be
 * kept in step.
 */
#pragma once

// Colour sequences spread over the pixels of a matrix by a spatial pattern.

#include "lx_gui/presets/templates_patterns.h"

namespace PresetTemplates {

// Halo and Wipe: a user-sized colour list with a memory behind it.
class PatternColourListTemplate : public PatternSequenceTemplate
{
public:
    using PatternSequenceTemplate::PatternSequenceTemplate;
    // Returns a reference to the member, so it is valid only while this template lives and
    // reflects later edits.
    const ColourMemory &memory() const { return m_memory; }

protected:
    bool doLoad(const ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    // Count, colours, loop time and fade fraction, in that order.
    void randomiseList(ContentParameters &block, qint64 loopDraws);
    // Both times are in milliseconds, but the loop is unsigned and the fade signed; swapping them
    // would convert implicitly rather than fail to compile.
    void writeListDefaults(ContentParameters &block, quint32 loopMs, qint32 fadeMs, quint16 patternKind,
                           quint32 repeatCount);
    // Pure virtual, so a preset built on this class cannot be instantiated until it states its own
    // loop range.
    virtual qint64 minimumLoopMs() const = 0;
    virtual qint64 maximumLoopMs() const = 0;

    // Lives outside the block, so it has to correspond to the block that is being edited.
    ColourMemory m_memory;
};

class ColourSequenceHaloPresetTemplate : public PatternColourListTemplate
{
    PRESET_TEMPLATE_BUILT_IN(ColourSequenceHaloPresetTemplate)
    using PatternColourListTemplate::PatternColourListTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
    // Half a second to two minutes, a much wider range than Wipe's one to twenty seconds.
    qint64 minimumLoopMs() const override { return 500; }
    qint64 maximumLoopMs() const override { return 120000; }
};

class ColourSequenceWipePresetTemplate : public PatternColourListTemplate
{
    PRESET_TEMPLATE_BUILT_IN(ColourSequenceWipePresetTemplate)
    using PatternColourListTemplate::PatternColourListTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
    qint64 minimumLoopMs() const override { return 1000; }
    qint64 maximumLoopMs() const override { return 20000; }
};

// A fixed number of colours; the fade is a fraction of loop ÷ n (integer division).
class PatternFixedColoursTemplate : public PatternSequenceTemplate
{
public:
    using PatternSequenceTemplate::PatternSequenceTemplate;

protected:
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void writeFixedDefaults(ContentParameters &block, std::initializer_list<RGBData> colours, quint32 loopMs, qint32 fadeMs,
                            quint16 patternKind, quint16 angle, quint16 twist);
    // The colour count shown, and the divisor of the loop in the fade time
    // for a block of n colours.
    virtual int shownCount() const = 0;
    // By default the loop is shared equally between the colours: 10000 ms with 3 colours gives a
    // 3333 ms slot, and the fade fraction applies to that slot.
    virtual int fadeDivisor(int n) const { return n; }
};

// Keeps the default divisor and the inherited property handling, so only its defaults, randomising
// and shown count are its own.
class DreamingCityPresetTemplate : public PatternFixedColoursTemplate
{
    PRESET_TEMPLATE_BUILT_IN(DreamingCityPresetTemplate)
    using PatternFixedColoursTemplate::PatternFixedColoursTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    void doRandomise(ContentParameters &block) override;
    int shownCount() const override { return 3; }
};

// Unlike the other two fixed-colour presets, this one also has its own load step, besides its own
// property handling.
class RevolutionPresetTemplate : public PatternFixedColoursTemplate
{
    PRESET_TEMPLATE_BUILT_IN(RevolutionPresetTemplate)
    using PatternFixedColoursTemplate::PatternFixedColoursTemplate;

protected:
    bool doLoad(const ContentParameters &block) override;
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
    int shownCount() const override { return 2; }
    // Ignores the number of colours in the block: a 10000 ms loop always gives a 5000 ms slot for
    // the fade.
    int fadeDivisor(int) const override { return 2; }
};

class ShowTheWayPresetTemplate : public PatternFixedColoursTemplate
{
    PRESET_TEMPLATE_BUILT_IN(ShowTheWayPresetTemplate)
    using PatternFixedColoursTemplate::PatternFixedColoursTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
    int shownCount() const override { return 2; }
    int fadeDivisor(int) const override { return 2; }
};

} // namespace PresetTemplates
