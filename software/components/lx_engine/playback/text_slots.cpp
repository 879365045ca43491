/*
 * Keeps named texts together with the renderers that draw them, and answers pixel queries for the
 * engine. Slots are defined first and then linked to renderer keys; setText stores a new text,
 * re-renders the linked renderers or marks them pending, and finally calls the listeners.
 * sampleText reads the rendered result through two file-level memos, which rebuild and clear
 * reset. One recursive mutex covers slots, renderers and memos, so the sampling thread must hold
 * it.
 */
#include "lx_engine/playback/text_slots.h"

#include "lx_engine/playback/text_renderer.h"

#include <ctime>

namespace {

// Sampling runs for every pixel of every frame; these spare it the map
// lookups. Only the engine thread samples, under the text-slot mutex, and
// every re-render forgets them so no stale pixel or renderer is kept.
struct ResultMemo
{
    // Tells a fresh memo from a real query for key 0 and phase 0 at pixel 0, 0.
    bool valid = false;
    uint32_t key = 0;
    uint32_t phase = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint32_t result = 0;
};
struct RendererMemo
{
    uint32_t key = 0;
    const TextRenderer *renderer = nullptr;
};
ResultMemo resultMemo;
RendererMemo rendererMemo;

void forgetSampleMemos()
{
    resultMemo = ResultMemo{};
    rendererMemo = RendererMemo{};
}

} // namespace

TextSlots &TextSlots::instance()
{
    static TextSlots registry;
    return registry;
}

// Recursive because a thread that already holds it, such as the engine while sampling, may call
// methods here that lock it again.
std::recursive_mutex &TextSlots::mutex()
{
    static std::recursive_mutex textSlotMutex;
    return textSlotMutex;
}

// Only the low 16 bits of each part survive, so both must stay below 65536 to give distinct keys.
// Timeline 3 with text key 5 gives 0x00030005.
uint32_t TextSlots::renderKey(int32_t timelineId, uint32_t textKey)
{
    return (uint32_t(timelineId) << 16) | (textKey & 0xFFFF);
}

// Defined here because the header only declares TextRenderer, and destroying a unique_ptr needs
// the complete type.
TextSlots::~TextSlots() = default;

// Neither re-renders nor calls listeners, so a renderer that already drew this slot keeps its old
// picture until its next rebuild.
void TextSlots::define(const QString &name, const QString &text)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    Slot &slot = m_slots[name];
    slot.text = text;
    slot.changed = false;
}

// The slot must be defined first, otherwise the key is dropped. Adding the same key twice has no
// effect, as the keys form a set.
void TextSlots::addListenerKey(const QString &name, uint32_t key)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    const auto it = m_slots.find(name);
    if (it != m_slots.end())
        it->second.listenerKeys.insert(key);
}

void TextSlots::setRenderer(uint32_t key, const TextDefinition &definition)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    std::unique_ptr<TextRenderer> &renderer = m_renderers[key];
    // An existing renderer is reused, so its address and the pointers handed out by renderer()
    // stay valid when the definition changes.
    if (!renderer)
        renderer = std::make_unique<TextRenderer>();
    renderer->setDefinition(definition);
    rebuild(*renderer);
}

// Needs an earlier setRenderer for the same key; without one the callback is discarded.
void TextSlots::setChangeCallback(uint32_t key, uint32_t callbackKey, ChangeCallback callback)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    const auto it = m_renderers.find(key);
    if (it != m_renderers.end())
        it->second->setChangeCallback(callbackKey, std::move(callback));
}

void TextSlots::setDateTimeFormats(const QString &timeFormat, const QString &dateFormat)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    // Takes effect at the next rebuild, because the formats are copied into the compose context
    // there.
    m_timeFormat = timeFormat.toLatin1();
    m_dateFormat = dateFormat.toLatin1();
}

void TextSlots::clear()
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    m_slots.clear();
    m_listeners.clear();
    m_renderers.clear();
    // The renderer memo holds a plain pointer into the map just emptied, so it must go in the same
    // locked section.
    forgetSampleMemos();
}

// The caller must hold the mutex, since this reads the slots and replaces what sampleText reads.
// The clock is read once, so all parts of one rendering share the same moment.
void TextSlots::rebuild(TextRenderer &renderer)
{
    TextComposeContext context;
    context.slotText = [this](const QString &name, QString &text) {
        const auto it = m_slots.find(name);
        if (it == m_slots.end())
            return false;
        text = it->second.text;
        return true;
    };
    context.timeFormat = m_timeFormat;
    context.dateFormat = m_dateFormat;
    context.now = int64_t(std::time(nullptr));
    renderer.rebuild(context);
    forgetSampleMemos();
}

void TextSlots::setText(const QString &name, const QString &text, bool)
{
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex());
        const auto it = m_slots.find(name);
        if (it == m_slots.end())
            return;
        it->second.text = text;
        // Set even when the new text equals the old one; the rendering and the listener calls do
        // not compare texts either.
        it->second.changed = true;
        for (const uint32_t key : it->second.listenerKeys) {
            const auto r = m_renderers.find(key);
            if (r == m_renderers.end())
                continue;
            TextRenderer &renderer = *r->second;
            const TextDisplaySettings &settings = renderer.settings();
            if (settings.updateMode == TextDisplaySettings::UpdateIgnored)
                continue;
            // Only a moving, unwrapped text can wait with its update; a deferred text that is
            // static or wrapped is rendered at once.
            if (settings.updateMode == TextDisplaySettings::UpdateDeferred &&
                settings.direction != TextDisplaySettings::Static && !settings.wrap)
                renderer.setPending();
            else
                rebuild(renderer);
        }
        listeners = m_listeners;
    }
    // Outside the lock, so a listener may read the slots.
    for (const Listener &listener : listeners)
        listener(name, text);
}

// Walks two sorted maps side by side. From {a:1, b:2} to {b:3, c:4}, a is emptied, b becomes 3 and
// c becomes 4. Listeners run during the walk, so they must not alter either map.
void TextSlots::applyValuesChange(const std::map<QString, QString> &now, const std::map<QString, QString> &before)
{
    if (now == before)
        return;
    auto b = before.begin();
    for (const auto &entry : now) {
        for (; b != before.end() && b->first < entry.first; ++b)
            setText(b->first, QString());
        if (b != before.end() && b->first == entry.first) {
            if (b->second != entry.second)
                setText(entry.first, entry.second);
            ++b;
        } else {
            setText(entry.first, entry.second);
        }
    }
    for (; b != before.end(); ++b)
        setText(b->first, QString());
}

bool TextSlots::getText(const QString &name, QString &out) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    const auto it = m_slots.find(name);
    if (it == m_slots.end())
        return false;
    out = it->second.text;
    return true;
}

bool TextSlots::hasSlot(const QString &name) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    return m_slots.count(name) != 0;
}

bool TextSlots::takeChanged(const QString &name)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    const auto it = m_slots.find(name);
    if (it == m_slots.end())
        return false;
    // Read and cleared under one lock, so a setText from another thread is reported either now or
    // by the next call.
    const bool changed = it->second.changed;
    it->second.changed = false;
    return changed;
}

void TextSlots::addListener(Listener listener)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    m_listeners.push_back(std::move(listener));
}

// Takes no lock itself; the pointer stays good only until clear, so the caller holds the mutex for
// as long as it uses it.
const TextRenderer *TextSlots::renderer(uint32_t key) const
{
    const auto it = m_renderers.find(key);
    return it == m_renderers.end() ? nullptr : it->second.get();
}

uint32_t sampleText(int32_t timelineId, uint32_t textKey, uint32_t phase, uint8_t cycles, uint16_t x, uint16_t y)
{
    const uint32_t key = TextSlots::renderKey(timelineId, textKey);
    if (resultMemo.valid && resultMemo.key == key && resultMemo.phase == phase && resultMemo.x == x &&
        resultMemo.y == y)
        return resultMemo.result;
    const TextRenderer *renderer = nullptr;
    if (rendererMemo.renderer && rendererMemo.key == key) {
        renderer = rendererMemo.renderer;
    } else {
        renderer = TextSlots::instance().renderer(key);
        if (renderer)
            rendererMemo = RendererMemo{key, renderer};
    }
    const uint32_t result = renderer ? renderer->sample(phase, cycles, x, y) : 0;
    // The 0 for a missing renderer is remembered too; setRenderer drops it again through rebuild.
    resultMemo = ResultMemo{true, key, phase, x, y, result};
    return result;
}
