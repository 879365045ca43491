#pragma once

#include <QObject>
#include <QString>

#include <map>

class QSplitter;

// Remembers the size of one pane of each registered splitter in the versioned
// settings and puts it back at the next start.
class SplitterGeometryManager : public QObject
{
    Q_OBJECT
public:
    struct Registration
    {
        // 0: the first pane of a two-pane splitter; any other value: the second.
        int paneIndex = 0;
        QString key;
        // The pane's last known size in pixels.
        int size = 0;
    };

    // Created on first use, never deleted.
    static SplitterGeometryManager &instance();

    // A splitter registered before keeps its first registration.
    void registerSplitter(QSplitter *splitter, int paneIndex, const QString &key, int initialSize);
    void restore();
    // That splitter only: others may have moved since they were restored.
    void restore(QSplitter *splitter);
    void save();

    const Registration *registration(QSplitter *splitter) const;
    size_t count() const { return m_registrations.size(); }

private:
    void onSplitterMoved();
    static void restore(QSplitter *splitter, Registration &entry);

    std::map<QSplitter *, Registration> m_registrations;
};
