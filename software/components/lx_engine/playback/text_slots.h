#pragma once

// The named text slots that playback text elements show, and the renderers
// of the texts that use them. Slots are made when the project loads;
// setting an unknown name changes nothing.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class TextRenderer;
struct TextDefinition;

class TextSlots
{
public:
    using Listener = std::function<void(const QString &name, const QString &text)>;
    using ChangeCallback = std::function<void(uint32_t key)>;

    static TextSlots &instance();
    // Guards every slot and every renderer; the engine holds it while its
    // elements sample, so a re-render never runs under a sampling element.
    static std::recursive_mutex &mutex();
    // Timeline in the high 16 bits, the element's text key in the low 16.
    static uint32_t renderKey(int32_t timelineId, uint32_t textKey);

    ~TextSlots();

    // Registration by the owner of the stored text definitions. A slot that
    // exists takes the text and keeps its listener keys.
    void define(const QString &name, const QString &text = QString());
    void addListenerKey(const QString &name, uint32_t renderKey);
    // Creates or replaces the renderer's definition and renders it.
    void setRenderer(uint32_t renderKey, const TextDefinition &definition);
    void setChangeCallback(uint32_t renderKey, uint32_t key, ChangeCallback callback);
    // The project's strftime formats of the "time" and "date" slots.
    void setDateTimeFormats(const QString &timeFormat, const QString &dateFormat);
    void clear();

    // The flag is not used.
    void setText(const QString &name, const QString &text, bool propagate = false);
    // The project's slot texts changed from before to now: each name whose
    // text differs takes the new text, a name that left takes an empty one.
    void applyValuesChange(const std::map<QString, QString> &now, const std::map<QString, QString> &before);
    bool getText(const QString &name, QString &out) const;
    bool hasSlot(const QString &name) const;
    // Whether the slot changed since the last call, which clears the mark.
    bool takeChanged(const QString &name);
    void addListener(Listener listener);

    // For the engine thread, which holds mutex() while its elements sample.
    const TextRenderer *renderer(uint32_t renderKey) const;

private:
    struct Slot
    {
        QString text;
        bool changed = false;
        std::set<uint32_t> listenerKeys;
    };
    void rebuild(TextRenderer &renderer);

    std::map<QString, Slot> m_slots;
    std::map<uint32_t, std::unique_ptr<TextRenderer>> m_renderers;
    std::vector<Listener> m_listeners;
    QByteArray m_timeFormat = "%X";
    QByteArray m_dateFormat = "%x";
};

// The 16.16 text value of one pixel of a text element, 0 without a renderer.
uint32_t sampleText(int32_t timelineId, uint32_t textKey, uint32_t phase, uint8_t cycles, uint16_t x, uint16_t y);
