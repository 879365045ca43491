#pragma once

// The named text slots that playback text elements show. Slots are made
// when the project loads; setting an unknown name changes nothing.

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

class TextSlots
{
public:
    using Listener = std::function<void(const QString &name, const QString &text)>;

    static TextSlots &instance();

    void define(const QString &name, const QString &text = QString());
    void clear();
    // The flag is not used.
    void setText(const QString &name, const QString &text, bool flag = false);
    // The project's slot texts changed from before to now: each name whose
    // text differs takes the new text, a name that left takes an empty one.
    void applyValuesChange(const std::map<QString, QString> &now, const std::map<QString, QString> &before);
    bool text(const QString &name, QString &out) const;
    bool contains(const QString &name) const;
    // Whether the slot changed since the last call, which clears the mark.
    bool takeChanged(const QString &name);
    void addListener(Listener listener);

private:
    struct Slot
    {
        QString text;
        bool changed = false;
    };
    mutable std::mutex m_mutex;
    std::map<QString, Slot> m_slots;
    std::vector<Listener> m_listeners;
};
