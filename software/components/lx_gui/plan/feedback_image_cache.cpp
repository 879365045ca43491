/*
 * Looks pictures up by name and builds a badged variant the first time it is asked for, keeping it
 * in the same hash as the base pictures. Base and badge must be set before that first request,
 * because later calls return the stored result.
 */
#include "lx_gui/plan/feedback_image_cache.h"

#include <algorithm>

namespace Gui {

const std::array<QString, FeedbackImageCache::BadgeCount> &FeedbackImageCache::badgeSuffixes()
{
    static const std::array<QString, BadgeCount> suffixes{QStringLiteral(">>"), QStringLiteral("<<"),
                                                          QStringLiteral("<>")};
    return suffixes;
}

void FeedbackImageCache::setBadge(int index, const QImage &badge)
{
    if (index >= 0 && index < BadgeCount)
        m_badges[size_t(index)] = badge.convertToFormat(QImage::Format_ARGB32);
}

QImage FeedbackImageCache::badged(const QImage &base, const QImage &badge)
{
    QImage result = base.convertToFormat(QImage::Format_ARGB32);
    const QImage over = badge.convertToFormat(QImage::Format_ARGB32);
    // A badge larger than the base would otherwise be walked past its edge.
    const int width = std::min(result.width(), over.width());
    const int height = std::min(result.height(), over.height());
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        const auto *in = reinterpret_cast<const QRgb *>(over.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(in[x]);
            if (alpha == 0)
                continue;
            // The badge's colour replaces the base colour without blending: alpha 128 over an
            // opaque pixel gives the badge's colour at alpha 255.
            out[x] = qRgba(qRed(in[x]), qGreen(in[x]), qBlue(in[x]), std::max(alpha, qAlpha(out[x])));
        }
    }
    return result;
}

const QPixmap &FeedbackImageCache::image(const QString &name)
{
    // Local to the function because a QPixmap needs the application object to exist first.
    static const QPixmap empty;
    const auto found = m_images.constFind(name);
    if (found != m_images.constEnd())
        return *found;
    for (int i = 0; i < BadgeCount; ++i) {
        const QString suffix = QLatin1Char(' ') + badgeSuffixes()[size_t(i)];
        if (!name.endsWith(suffix))
            continue;
        // For "pan >>" the suffix takes three characters and the base is "pan". A missing base
        // stores nothing, so adding it later makes the variant available.
        const auto base = m_images.constFind(name.left(name.size() - suffix.size()));
        if (base == m_images.constEnd())
            return empty;
        return *m_images.insert(name, QPixmap::fromImage(badged(base->toImage(), m_badges[size_t(i)])));
    }
    return empty;
}

} // namespace Gui
