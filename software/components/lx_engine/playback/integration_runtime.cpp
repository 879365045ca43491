/*
 * Keeps the registered sources and sinks, joins them as the project's bindings ask, and hands
 * changed values across in step(). addBinding() groups the wired sinks by source; a binding whose
 * endpoint is absent leaves that key in m_awaited instead. Adding an awaited endpoint or removing
 * a wired one merely raises m_bindingsDirty, and the next onBindingsChanged() then rebuilds the
 * whole wiring rather than applying single changes. Endpoints registered before loadBindings() are
 * wired at once.
 */
#include "lx_engine/playback/integration_runtime.h"

#include "lx_engine/playback/project_reads.h"

#include "lx_objects/integrations/integration_binding.h"

#include <algorithm>

// The set compares keys, so a second source with a key already present is refused and the first
// stays. The awaited check comes last because a refused or unawaited source changes no wiring.
void IntegrationRuntime::addSource(const std::shared_ptr<IntegrationSource> &source)
{
    if (source && m_sources.insert(source).second && m_awaited.count(source->key()))
        m_bindingsDirty = true;
}

void IntegrationRuntime::addSink(const std::shared_ptr<IntegrationSink> &sink)
{
    if (sink && m_sinks.insert(sink).second && m_awaited.count(sink->key()))
        m_bindingsDirty = true;
}

void IntegrationRuntime::removeSource(const std::shared_ptr<IntegrationSource> &source)
{
    if (!source)
        return;
    for (auto it = m_sources.begin(); it != m_sources.end();)
        it = (*it)->key() == source->key() ? m_sources.erase(it) : std::next(it);
    const size_t before = m_bindings.size();
    m_bindings.erase(std::remove_if(m_bindings.begin(), m_bindings.end(),
                                    [&](const SourceBindings &entry) { return entry.source == source; }),
                     m_bindings.end());
    // The rebuild finds the key unanswered and records it as awaited; without the flag a source
    // that came back later would stay unwired.
    if (m_bindings.size() != before)
        m_bindingsDirty = true;
}

void IntegrationRuntime::removeSink(const std::shared_ptr<IntegrationSink> &sink)
{
    if (!sink)
        return;
    for (auto it = m_sinks.begin(); it != m_sinks.end();)
        it = (*it)->key() == sink->key() ? m_sinks.erase(it) : std::next(it);
    for (auto entry = m_bindings.begin(); entry != m_bindings.end();) {
        const size_t before = entry->sinks.size();
        entry->sinks.erase(std::remove_if(entry->sinks.begin(), entry->sinks.end(),
                                          [&](const BoundSink &bound) {
                                              if (bound.sink == sink)
                                                  return true;
                                              // A binding with a transform holds the transform as
                                              // its sink, so the removed sink has to be looked for
                                              // one level deeper, or the transform would stay
                                              // wired to it.
                                              const auto *transform =
                                                  dynamic_cast<const IntegrationTransform *>(bound.sink.get());
                                              return transform && transform->target() == sink;
                                          }),
                           entry->sinks.end());
        if (entry->sinks.size() != before) {
            m_bindingsDirty = true;
            if (entry->sinks.empty()) {
                entry = m_bindings.erase(entry);
                continue;
            }
        }
        ++entry;
    }
}

std::shared_ptr<IntegrationSource> IntegrationRuntime::findSource(const IntegrationPropertyKey &key) const
{
    for (const auto &source : m_sources)
        if (source->key() == key)
            return source;
    return nullptr;
}

std::shared_ptr<IntegrationSink> IntegrationRuntime::findSink(const IntegrationPropertyKey &key) const
{
    for (const auto &sink : m_sinks)
        if (sink->key() == key)
            return sink;
    return nullptr;
}

void IntegrationRuntime::addBinding(const IntegrationBinding &binding)
{
    if (binding.getProblems() != 0)
        return;
    const std::shared_ptr<IntegrationSource> source = findSource(binding.source);
    const std::shared_ptr<IntegrationSink> sink = findSink(binding.target);
    // Both missing keys are recorded before the return, so the later arrival of either endpoint
    // raises the dirty flag.
    if (!source)
        m_awaited.insert(binding.source);
    if (!sink)
        m_awaited.insert(binding.target);
    if (!source || !sink)
        return;
    // One entry serves the sinks of a source together, so step() takes a changed value once and
    // delivers that same value to them.
    auto entry = std::find_if(m_bindings.begin(), m_bindings.end(),
                              [&](const SourceBindings &e) { return e.source == source; });
    if (entry == m_bindings.end()) {
        m_bindings.push_back(SourceBindings{source, {}});
        entry = std::prev(m_bindings.end());
    }
    if (binding.transform) {
        std::shared_ptr<IntegrationTransform> transform = m_transformFactory.create(binding.transform, sink);
        // Without a transform the binding is left out; the sink is not bound bare, since it would
        // then receive the unconverted value.
        if (transform)
            entry->sinks.push_back(BoundSink{binding.objectId(), std::move(transform)});
        return;
    }
    entry->sinks.push_back(BoundSink{binding.objectId(), sink});
}

void IntegrationRuntime::loadBindings()
{
    for (const auto &binding : ProjectReads::all<IntegrationBinding>())
        addBinding(*binding);
}

void IntegrationRuntime::clear()
{
    m_sources.clear();
    m_sinks.clear();
    m_bindings.clear();
    m_awaited.clear();
}

void IntegrationRuntime::onBindingsChanged(const ArchiveChanges<IntegrationBinding> &changes)
{
    // The rebuild reads the stored bindings afresh, so the listed changes need no separate
    // handling. Both containers are emptied first because loadBindings() adds to what is there.
    if (m_bindingsDirty) {
        m_bindingsDirty = false;
        m_bindings.clear();
        m_awaited.clear();
        loadBindings();
        return;
    }
    std::vector<const ArchiveChange<IntegrationBinding> *> ordered;
    ordered.reserve(changes.size());
    for (const auto &change : changes)
        ordered.push_back(&change);
    // Ascending ids make the order of wiring independent of the order of the changes; stability
    // keeps repeated changes to one id in sequence.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto *a, const auto *b) { return a->id < b->id; });
    for (const ArchiveChange<IntegrationBinding> *change : ordered) {
        // An edit has both before and now: the old wiring goes and the new is appended. With
        // bindings 7 and 9 on one source, editing 7 leaves the order 9, 7.
        if (change->before) {
            // Only the first bound sink of the binding goes.
            for (size_t e = 0; e < m_bindings.size(); ++e) {
                std::vector<BoundSink> &sinks = m_bindings[e].sinks;
                const auto bound = std::find_if(sinks.begin(), sinks.end(),
                                                [&](const BoundSink &b) { return b.bindingId == change->id; });
                if (bound == sinks.end())
                    continue;
                sinks.erase(bound);
                if (sinks.empty())
                    m_bindings.erase(m_bindings.begin() + std::ptrdiff_t(e));
                break;
            }
        }
        if (change->now)
            addBinding(*change->now);
    }
}

void IntegrationRuntime::step()
{
    // A sink may reach the engines, so the list is read by index and each
    // changed source's sinks are copied before delivery.
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        const std::shared_ptr<IntegrationSource> source = m_bindings[i].source;
        if (!source->hasChanged())
            continue;
        QStringList description;
        const IntegrationValue value = source->take(description);
        const std::vector<BoundSink> sinks = m_bindings[i].sinks;
        for (const BoundSink &bound : sinks) {
            // Each sink gets its own copy, so sentences it adds do not show up in the log of the
            // next sink.
            QStringList copy = description;
            bound.sink->apply(value, copy);
            Integration::logDescription(copy);
        }
    }
}
