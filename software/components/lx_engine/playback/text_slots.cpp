#include "lx_engine/playback/text_slots.h"

TextSlots &TextSlots::instance()
{
    static TextSlots registry;
    return registry;
}

void TextSlots::define(const QString &name, const QString &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slots[name] = Slot{text, false};
}

void TextSlots::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slots.clear();
    m_listeners.clear();
}

void TextSlots::setText(const QString &name, const QString &text, bool)
{
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_slots.find(name);
        if (it == m_slots.end())
            return;
        it->second.text = text;
        it->second.changed = true;
        listeners = m_listeners;
    }
    // Outside the lock, so a listener may read the slots.
    for (const Listener &listener : listeners)
        listener(name, text);
}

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

bool TextSlots::text(const QString &name, QString &out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_slots.find(name);
    if (it == m_slots.end())
        return false;
    out = it->second.text;
    return true;
}

bool TextSlots::contains(const QString &name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_slots.count(name) != 0;
}

bool TextSlots::takeChanged(const QString &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_slots.find(name);
    if (it == m_slots.end())
        return false;
    const bool changed = it->second.changed;
    it->second.changed = false;
    return changed;
}

void TextSlots::addListener(Listener listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listeners.push_back(std::move(listener));
}
