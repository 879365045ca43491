/*
 * Declares the stored settings of each kind of value conversion, as plain data with streaming,
 * copying and clean-up of deleted ids. The abstract base is what callers hold; a template layer
 * above it supplies type code, clone and kind from the concrete class. Further templates share the
 * fields and clean-up of the advance, equality and pair definitions between scenes and tags. A new
 * concrete class needs a code of its own, a static KIND defined in the source file, and a read and
 * write that agree on the order of fields.
 */
#pragma once

#include "lx_objects/integrations/integration_property_registry.h"

#include <QMetaType>
#include <QString>
#include <QVector>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <optional>

class InStream;
class OutStream;
class bitvector;

// What one class of transform does; shared by all its definitions, so a
// definition's class is recognised by comparing the pointer.
struct IntegrationTransformKind
{
    IntegrationValueType inputType;
    IntegrationValueType outputType;
    QString (*name)();
    QString (*description)();
    QString (*editCaption)();
};

// The stored description of how a binding converts its values.
class IntegrationTransformDefinition
{
public:
    virtual void read(InStream &in) = 0;
    virtual void write(OutStream &out) const = 0;
    // No write method puts this code into the stream. Whoever reads a definition back has to know
    // the code beforehand, to create the right class and then call read on it.
    virtual quint32 typeCode() const = 0;
    virtual ~IntegrationTransformDefinition();
    // Gives an independent copy of the same concrete class, with its own lists and maps.
    virtual std::shared_ptr<IntegrationTransformDefinition> clone() const = 0;

    // Clean-up after objects are deleted: bit n set = ObjectId n goes away.
    virtual bool referencesAny(const bitvector &ids) const = 0;
    // Afterwards referencesAny has to be false for the same ids. Some classes drop the entry,
    // others put the "no id" value in its place.
    virtual void removeReferences(const bitvector &ids) = 0;

    const IntegrationTransformKind *kind() const { return m_kind; }

protected:
    explicit IntegrationTransformDefinition(const IntegrationTransformKind *kind) : m_kind(kind) {}
    // Copying is protected, so a definition cannot be sliced through a base reference; the
    // concrete classes can still be copied, which clone needs.
    IntegrationTransformDefinition(const IntegrationTransformDefinition &) = default;
    IntegrationTransformDefinition &operator=(const IntegrationTransformDefinition &) = default;

private:
    // Points to a static record and is not owned. Copies take the pointer over, so a clone
    // compares equal in kind.
    const IntegrationTransformKind *m_kind;
};

// The shared operations of every concrete definition.
template <class Derived, quint32 Code> class IntegrationTransformDefinitionOf : public IntegrationTransformDefinition
{
public:
    // Gives the code without an object, for use in constant expressions.
    static constexpr quint32 TYPE_CODE = Code;
    quint32 typeCode() const override { return Code; }
    std::shared_ptr<IntegrationTransformDefinition> clone() const override
    {
        // The cast holds only if Derived is the class that inherits from this template with itself
        // as argument. A class derived further from a concrete one would be cloned as that
        // concrete class unless it overrides clone.
        return std::make_shared<Derived>(static_cast<const Derived &>(*this));
    }

protected:
    // Only the address of KIND is taken, so a definition can be built before the record's contents
    // are needed.
    IntegrationTransformDefinitionOf() : IntegrationTransformDefinition(&Derived::KIND) {}
};

class FractionPairTransformDefinition
    : public IntegrationTransformDefinitionOf<FractionPairTransformDefinition, 524>
{
public:
    static const IntegrationTransformKind KIND;
    // Sends nothing.
    static constexpr double NO_CHANGE = std::numeric_limits<double>::lowest();

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    bool referencesAny(const bitvector &) const override { return false; }
    void removeReferences(const bitvector &) override {}

    // NO_CHANGE is the most negative finite double, so it cannot be confused with ordinary levels
    // such as these defaults.
    double offLevel = 0.0;
    double onLevel = 1.0;
};

class FractionRaiseLowerTransformDefinition
    : public IntegrationTransformDefinitionOf<FractionRaiseLowerTransformDefinition, 530>
{
public:
    static const IntegrationTransformKind KIND;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    bool referencesAny(const bitvector &) const override { return false; }
    void removeReferences(const bitvector &) override {}

    double step = 0.0;
};

class FractionThresholdTransformDefinition
    : public IntegrationTransformDefinitionOf<FractionThresholdTransformDefinition, 525>
{
public:
    static const IntegrationTransformKind KIND;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    bool referencesAny(const bitvector &) const override { return false; }
    void removeReferences(const bitvector &) override {}

    double threshold = 0.5;
    bool above = true;
};

// A list of scene or tag ids; the advance definitions and the scene lookup.
class IdListTransformData
{
public:
    // An entry may be 0xFFFFFFFF, meaning unassigned, so users must check for it before looking up
    // an object.
    QVector<quint32> ids;

protected:
    void readIds(InStream &in);
    void writeIds(OutStream &out) const;
    bool listReferencesAny(const bitvector &ids) const;
    // Choose between these two by whether the position has a meaning: removing shifts later
    // entries, unassigning keeps them in place.
    void removeListReferences(const bitvector &ids);
    void unassignListReferences(const bitvector &ids);
};

template <class Derived, quint32 Code>
class AdvanceTransformDefinition : public IntegrationTransformDefinitionOf<Derived, Code>, public IdListTransformData
{
public:
    // Nested in the template, so the scene and the tag variant each have a Mode type of their own.
    // That is why both are declared and registered as meta types.
    enum Mode : quint8
    {
        Sequential = 0,
        Random = 1,
    };

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    bool referencesAny(const bitvector &b) const override { return listReferencesAny(b); }
    void removeReferences(const bitvector &b) override { removeListReferences(b); }

    // Takes a plain byte because Content is declared in the derived classes and differs between
    // them.
    void setContent(quint8 value) { content = value; }
    void setMode(quint8 value) { mode = value; }

    // The byte has a meaning only together with the class: Custom is 2 for scenes but 1 for tags.
    quint8 content = 0;
    quint8 mode = Sequential;
};

class SceneAdvanceTransformDefinition : public AdvanceTransformDefinition<SceneAdvanceTransformDefinition, 552>
{
public:
    static const IntegrationTransformKind KIND;
    // These values are what the stream holds, so existing ones must keep their numbers.
    enum Content : quint8
    {
        AllScenes = 0,
        AllScenesExceptOff = 1,
        Custom = 2,
    };
};

class TagAdvanceTransformDefinition : public AdvanceTransformDefinition<TagAdvanceTransformDefinition, 551>
{
public:
    static const IntegrationTransformKind KIND;
    enum Content : quint8
    {
        AllTags = 0,
        Custom = 1,
    };
};

template <class Derived, quint32 Code>
class EqualityTransformDefinition : public IntegrationTransformDefinitionOf<Derived, Code>
{
public:
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    bool referencesAny(const bitvector &ids) const override;
    void removeReferences(const bitvector &ids) override;

    // The default is "no id", which never counts as a reference.
    quint32 id = 0xFFFFFFFF;
};

class SceneEqualityTransformDefinition : public EqualityTransformDefinition<SceneEqualityTransformDefinition, 526>
{
public:
    static const IntegrationTransformKind KIND;
};

class TagEqualityTransformDefinition : public EqualityTransformDefinition<TagEqualityTransformDefinition, 528>
{
public:
    static const IntegrationTransformKind KIND;
};

template <class Derived, quint32 Code>
class PairTransformDefinition : public IntegrationTransformDefinitionOf<Derived, Code>
{
public:
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    bool referencesAny(const bitvector &ids) const override;
    void removeReferences(const bitvector &ids) override;

    quint32 offId = 0xFFFFFFFF;
    quint32 onId = 0xFFFFFFFF;
};

class ScenePairTransformDefinition : public PairTransformDefinition<ScenePairTransformDefinition, 527>
{
public:
    static const IntegrationTransformKind KIND;
};

class TagPairTransformDefinition : public PairTransformDefinition<TagPairTransformDefinition, 529>
{
public:
    static const IntegrationTransformKind KIND;
};

class SceneLookupTransformDefinition
    : public IntegrationTransformDefinitionOf<SceneLookupTransformDefinition, 570>,
      public IdListTransformData
{
public:
    static const IntegrationTransformKind KIND;

    void read(InStream &in) override { readIds(in); }
    void write(OutStream &out) const override { writeIds(out); }
    bool referencesAny(const bitvector &b) const override { return listReferencesAny(b); }
    // The position is the number: a deleted scene leaves its number
    // unassigned, the later numbers keep their scenes.
    void removeReferences(const bitvector &b) override { unassignListReferences(b); }

    // Shortens, or lengthens with unassigned entries.
    void resize(int count)
    {
        // The old size must be read before resizing. New QVector entries start as 0, which is a
        // possible id, so they are overwritten: growing from 3 to 5 fills positions 3 and 4, while
        // shrinking to 2 starts at the end and fills nothing.
        const int old = ids.size();
        ids.resize(count);
        std::fill(ids.begin() + std::min(old, count), ids.end(), 0xFFFFFFFFu);
    }
    const QVector<quint32> &scenes() const { return ids; }
};

// Keyed by scene, so a scene has at most one number, while a number may belong to several scenes.
class SceneNumberTransformDefinition : public IntegrationTransformDefinitionOf<SceneNumberTransformDefinition, 572>
{
public:
    static const IntegrationTransformKind KIND;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    bool referencesAny(const bitvector &ids) const override;
    void removeReferences(const bitvector &ids) override;

    void setRange(qint32 newMinimum, qint32 newMaximum);
    void setNumber(quint32 scene, qint32 number);
    std::optional<qint32> numberOf(quint32 scene) const;
    void removeScene(quint32 scene) { numbers.erase(scene); }

    // The default range spans all of qint32, so setNumber accepts everything until setRange
    // narrows it. Use setRange for changes, because writing the limits directly leaves numbers
    // outside them in the map.
    qint32 minimum = std::numeric_limits<qint32>::min();
    qint32 maximum = std::numeric_limits<qint32>::max();
    std::map<quint32, qint32> numbers;
};

class TagFractionTransformDefinition : public IntegrationTransformDefinitionOf<TagFractionTransformDefinition, 585>
{
public:
    static const IntegrationTransformKind KIND;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    bool referencesAny(const bitvector &ids) const override;
    void removeReferences(const bitvector &ids) override;

    // Replaces an earlier level of the same tag and, unlike setNumber, applies no range.
    void setLevel(quint32 tag, double level) { levels[tag] = level; }
    std::optional<double> levelOf(quint32 tag) const;
    void removeTag(quint32 tag) { levels.erase(tag); }

    std::map<quint32, double> levels;
};

// These macros have to stand at global scope after the classes are complete. The registrations in
// the source file depend on them.
Q_DECLARE_METATYPE(SceneAdvanceTransformDefinition::Content)
Q_DECLARE_METATYPE(SceneAdvanceTransformDefinition::Mode)
Q_DECLARE_METATYPE(TagAdvanceTransformDefinition::Content)
Q_DECLARE_METATYPE(TagAdvanceTransformDefinition::Mode)
