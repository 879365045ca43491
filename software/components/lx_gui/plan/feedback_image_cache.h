#pragma once

// The pictures of the plan's mover feedback by name, with the range-mode
// variants (a base name, a blank and ">>", "<<" or "<>") made on first use
// by laying the mode's badge over the base picture.

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <array>

namespace Gui {

class FeedbackImageCache
{
public:
    static constexpr int BadgeCount = 3;
    // The suffixes in badge order.
    static const std::array<QString, BadgeCount> &badgeSuffixes();

    void addImage(const QString &name, const QPixmap &pixmap) { m_images.insert(name, pixmap); }
    // index follows badgeSuffixes().
    void setBadge(int index, const QImage &badge);
    const QImage &badge(int index) const { return m_badges[size_t(index)]; }

    // The cached picture; a badged variant of a cached base; else one
    // shared empty pixmap.
    const QPixmap &image(const QString &name);
    bool contains(const QString &name) const { return m_images.contains(name); }

    // Each pixel under a visible badge pixel takes the badge's colour with the
    // larger alpha; only where both pictures lie, whatever their sizes.
    static QImage badged(const QImage &base, const QImage &badge);

private:
    QHash<QString, QPixmap> m_images;
    std::array<QImage, BadgeCount> m_badges;
};

} // namespace Gui
