#pragma once

// The live ends of integration bindings: sources report a value changed
// inside the engine, sinks carry a value into it. Spaces and tag sets own
// their endpoints and register them with the integration runtime.
//
// Threads: engine thread only, like the runtime.

#include "lx_engine/playback/integration_value.h"

#include "lx_objects/integrations/integration_property_key.h"

#include <cstdint>
#include <memory>

class AbstractTagEngine;
class IntegrationRuntime;

class IntegrationSink
{
public:
    explicit IntegrationSink(const IntegrationPropertyKey &key) : m_key(key) {}
    virtual ~IntegrationSink() = default;
    // The sink's present state, with a sentence that describes it.
    virtual IntegrationValue currentValue(QStringList &description) = 0;
    virtual void apply(const IntegrationValue &value, QStringList &description) = 0;

    const IntegrationPropertyKey &key() const { return m_key; }

private:
    IntegrationPropertyKey m_key;
};

class IntegrationSource
{
public:
    explicit IntegrationSource(const IntegrationPropertyKey &key) : m_key(key) {}
    virtual ~IntegrationSource() = default;
    virtual bool hasChanged() const { return m_changed; }
    virtual IntegrationValue take(QStringList &description) = 0;

    const IntegrationPropertyKey &key() const { return m_key; }
    void markChanged() { m_changed = true; }

protected:
    void clearChanged() { m_changed = false; }

private:
    IntegrationPropertyKey m_key;
    bool m_changed = false;
};

template <class T> class CachedValueIntegrationSource : public IntegrationSource
{
public:
    using IntegrationSource::IntegrationSource;

    IntegrationValue take(QStringList &description) override
    {
        clearChanged();
        describe(m_value, description);
        return toValue(m_value);
    }
    virtual void describe(T value, QStringList &description) = 0;
    virtual IntegrationValue toValue(T value) = 0;

    void setValue(T value)
    {
        m_value = value;
        markChanged();
    }
    T value() const { return m_value; }

private:
    T m_value{};
};

// A sink that converts each value and hands the result on to its target.
class IntegrationTransform : public IntegrationSink, public std::enable_shared_from_this<IntegrationSink>
{
public:
    explicit IntegrationTransform(std::shared_ptr<IntegrationSink> target);

    IntegrationValue currentValue(QStringList &) override { return IntegrationValue::none(); }
    void apply(const IntegrationValue &value, QStringList &description) override;
    virtual IntegrationValue transform(const IntegrationValue &value, QStringList &description) = 0;

    IntegrationValue targetValue(QStringList &description);
    const std::shared_ptr<IntegrationSink> &target() const { return m_target; }

private:
    std::shared_ptr<IntegrationSink> m_target;
};

// ---- Spaces (array 45)

// An object id (a scene or a tag, -1 for none) of an owner (a space or a
// tag set); its sentence names both.
class NamedObjectSource : public CachedValueIntegrationSource<unsigned int>
{
public:
    using NameOf = QString (*)(uint32_t id);
    NamedObjectSource(const IntegrationPropertyKey &key, uint32_t owner, NameOf objectName, NameOf ownerName);
    void describe(unsigned int value, QStringList &description) override;
    IntegrationValue toValue(unsigned int value) override;

private:
    uint32_t m_owner;
    NameOf m_objectName;
    NameOf m_ownerName;
};

class ActiveSceneSource : public NamedObjectSource
{
public:
    explicit ActiveSceneSource(uint32_t space);
};

class ActiveSceneSink : public IntegrationSink
{
public:
    explicit ActiveSceneSink(uint32_t space);
    IntegrationValue currentValue(QStringList &description) override;
    void apply(const IntegrationValue &value, QStringList &description) override;

private:
    uint32_t m_space;
};

class SpaceIntensityMasterSource : public IntegrationSource
{
public:
    explicit SpaceIntensityMasterSource(uint32_t space);
    IntegrationValue take(QStringList &description) override;

private:
    uint32_t m_space;
    uint32_t m_faderKey;
};

class SpaceIntensityMasterSink : public IntegrationSink
{
public:
    explicit SpaceIntensityMasterSink(uint32_t space);
    IntegrationValue currentValue(QStringList &description) override;
    void apply(const IntegrationValue &value, QStringList &description) override;

private:
    uint32_t m_space;
    uint32_t m_faderKey;
};

// ---- Tag sets (array 46) and the emergency state (array 19, object 0)

class ActiveTagSource : public NamedObjectSource
{
public:
    explicit ActiveTagSource(uint32_t tagSet);
};

class ActiveTagSink : public IntegrationSink
{
public:
    ActiveTagSink(uint32_t tagSet, AbstractTagEngine *tagEngine);
    IntegrationValue currentValue(QStringList &description) override;
    void apply(const IntegrationValue &value, QStringList &description) override;

private:
    uint32_t m_tagSet;
    AbstractTagEngine *m_tagEngine;
};

// Both read the tag set when made: only an Emergency set of exactly two
// tags (normal, then emergency) gives them tags to work with.
class EmergencySource : public CachedValueIntegrationSource<unsigned int>
{
public:
    explicit EmergencySource(uint32_t tagSet);
    void describe(unsigned int value, QStringList &description) override;
    IntegrationValue toValue(unsigned int value) override;
    int32_t emergencyTag() const { return m_emergencyTag; }

private:
    int32_t m_emergencyTag = -1;
};

class EmergencySink : public IntegrationSink
{
public:
    EmergencySink(uint32_t tagSet, AbstractTagEngine *tagEngine);
    IntegrationValue currentValue(QStringList &) override { return IntegrationValue::none(); }
    void apply(const IntegrationValue &value, QStringList &description) override;

private:
    AbstractTagEngine *m_tagEngine;
    int32_t m_normalTag = -1;
    int32_t m_emergencyTag = -1;
};

// The four endpoints of one space, registered while this lives.
class SpaceIntegrationEndpoints
{
public:
    SpaceIntegrationEndpoints(uint32_t space, IntegrationRuntime *runtime);
    ~SpaceIntegrationEndpoints();
    SpaceIntegrationEndpoints(const SpaceIntegrationEndpoints &) = delete;
    SpaceIntegrationEndpoints &operator=(const SpaceIntegrationEndpoints &) = delete;

    void setActiveScene(uint32_t scene) { m_activeSceneSource->setValue(scene); }
    void markIntensityMasterChanged() { m_intensitySource->markChanged(); }

private:
    IntegrationRuntime *m_runtime;
    std::shared_ptr<ActiveSceneSource> m_activeSceneSource;
    std::shared_ptr<ActiveSceneSink> m_activeSceneSink;
    std::shared_ptr<SpaceIntensityMasterSource> m_intensitySource;
    std::shared_ptr<SpaceIntensityMasterSink> m_intensitySink;
};
