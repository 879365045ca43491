/*
 * Paints a tile of two by two squares for a pair of colours and a square size, and lets brushes
 * share it through one counted cache for the process. Constructing and copying both go through
 * acquire, which finds or paints the tile and adds a use. The destructor takes one use away and
 * drops the entry when none is left. A mutex guards the map, so brushes may come and go on several
 * threads.
 */
#include "tarnix_gui/checkerboard_brush.h"

#include <QImage>
#include <QPainter>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace {

struct CheckerboardKey
{
    QRgb first;
    QRgb second;
    quint32 size;
    bool operator<(const CheckerboardKey &o) const
    {
        return std::tie(first, second, size) < std::tie(o.first, o.second, o.size);
    }
};

struct CheckerboardEntry
{
    QImage texture;
    int uses = 0;
};

struct CheckerboardCache
{
    std::mutex mutex;
    std::map<CheckerboardKey, CheckerboardEntry> entries;
    static std::atomic<bool> alive;
    CheckerboardCache() { alive = true; }
    ~CheckerboardCache() { alive = false; }
};

std::atomic<bool> CheckerboardCache::alive{false};

CheckerboardCache &checkerboardCache()
{
    static CheckerboardCache cache;
    return cache;
}

} // namespace

CheckerboardBrush::CheckerboardBrush(quint32 size) : CheckerboardBrush(QColor(128, 128, 128), QColor(192, 192, 192), size)
{
}

CheckerboardBrush::CheckerboardBrush(const QColor &first, const QColor &second, quint32 size)
    : m_first(first), m_second(second), m_size(size)
{
    acquire();
}

CheckerboardBrush::CheckerboardBrush(const CheckerboardBrush &other)
    : QBrush(other), m_first(other.m_first), m_second(other.m_second), m_size(other.m_size)
{
    // The copy needs a use of its own, since its destructor will give one back.
    acquire();
}

void CheckerboardBrush::acquire()
{
    CheckerboardCache &cache = checkerboardCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const CheckerboardKey key{m_first.rgba(), m_second.rgba(), m_size};
    auto it = cache.entries.find(key);
    if (it == cache.entries.end()) {
        // A size of 0 would make an empty image, so it is painted with squares of 1. A size of 4
        // gives a tile of 8 by 8.
        const int side = int(qMax<quint32>(m_size, 1));
        QImage texture(2 * side, 2 * side, QImage::Format_ARGB32_Premultiplied);
        texture.fill(m_first);
        QPainter painter(&texture);
        painter.fillRect(0, 0, side, side, m_second);
        painter.fillRect(side, side, side, side, m_second);
        painter.end();
        it = cache.entries.emplace(key, CheckerboardEntry{texture, 0}).first;
    }
    ++it->second.uses;
    setTextureImage(it->second.texture);
}

CheckerboardBrush::~CheckerboardBrush()
{
    // A brush with static storage can outlive the cache at exit, so the flag is read before the
    // cache is touched.
    if (!CheckerboardCache::alive)
        return;
    CheckerboardCache &cache = checkerboardCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const auto it = cache.entries.find(CheckerboardKey{m_first.rgba(), m_second.rgba(), m_size});
    if (it != cache.entries.end() && --it->second.uses == 0)
        cache.entries.erase(it);
}

int CheckerboardBrush::cachedTextureCount()
{
    CheckerboardCache &cache = checkerboardCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return int(cache.entries.size());
}
