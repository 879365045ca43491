#pragma once

// Wires the project's integration bindings between the live endpoints of
// spaces and tag sets, and once per frame delivers every changed source's
// value to the sinks bound to it.
//
// Threads: engine thread only (the change pass holds dataMutex; loading
// happens with the engine thread stopped). No lock of its own.

#include "lx_engine/playback/engine_parts.h"
#include "lx_engine/playback/integration_endpoints.h"
#include "lx_engine/playback/integration_transforms.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class IntegrationBinding;

class IntegrationRuntime : public AbstractIntegrationRuntime
{
public:
    struct BoundSink
    {
        uint32_t bindingId;
        std::shared_ptr<IntegrationSink> sink;
    };
    struct SourceBindings
    {
        std::shared_ptr<IntegrationSource> source;
        std::vector<BoundSink> sinks;
    };

    IntegrationRuntime() = default;

    void addSource(const std::shared_ptr<IntegrationSource> &source);
    void addSink(const std::shared_ptr<IntegrationSink> &sink);
    void removeSource(const std::shared_ptr<IntegrationSource> &source);
    void removeSink(const std::shared_ptr<IntegrationSink> &sink);
    std::shared_ptr<IntegrationSource> findSource(const IntegrationPropertyKey &key) const;
    std::shared_ptr<IntegrationSink> findSink(const IntegrationPropertyKey &key) const;
    void addBinding(const IntegrationBinding &binding);

    // AbstractIntegrationRuntime
    void step() override;
    void loadBindings() override;
    void clear() override;
    void onBindingsChanged(const ArchiveChanges<IntegrationBinding> &changes) override;

    const std::vector<SourceBindings> &bindings() const { return m_bindings; }
    bool bindingsDirty() const { return m_bindingsDirty; }
    size_t sourceCount() const { return m_sources.size(); }
    size_t sinkCount() const { return m_sinks.size(); }
    IntegrationTransformFactory &transformFactory() { return m_transformFactory; }

private:
    struct SourceOrder
    {
        bool operator()(const std::shared_ptr<IntegrationSource> &a, const std::shared_ptr<IntegrationSource> &b) const
        {
            return a->key() < b->key();
        }
    };
    struct SinkOrder
    {
        bool operator()(const std::shared_ptr<IntegrationSink> &a, const std::shared_ptr<IntegrationSink> &b) const
        {
            return a->key() < b->key();
        }
    };

    // Keys are unique in each set, so the set's order finds them.
    std::set<std::shared_ptr<IntegrationSource>, SourceOrder> m_sources;
    std::set<std::shared_ptr<IntegrationSink>, SinkOrder> m_sinks;
    IntegrationTransformFactory m_transformFactory;
    std::vector<SourceBindings> m_bindings;
    // Keys that bindings named while no endpoint answered them: an endpoint
    // that comes later (a tag set switched on again) has them wired by the
    // next change pass's rebuild.
    std::set<IntegrationPropertyKey> m_awaited;
    bool m_bindingsDirty = false;
};
