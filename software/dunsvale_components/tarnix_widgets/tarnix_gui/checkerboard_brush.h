#pragma once

#include <QBrush>
#include <QColor>

// The grey checkerboard drawn behind transparent colours. Brushes of the
// same colours and square size share one texture, released with the last.
// The texture is an image, so that worker threads may paint with it too.
class CheckerboardBrush : public QBrush
{
public:
    explicit CheckerboardBrush(quint32 size);
    CheckerboardBrush(const QColor &first, const QColor &second, quint32 size);
    CheckerboardBrush(const CheckerboardBrush &other);
    CheckerboardBrush &operator=(const CheckerboardBrush &) = delete;
    ~CheckerboardBrush();

    QColor firstColour() const { return m_first; }
    QColor secondColour() const { return m_second; }
    quint32 squareSize() const { return m_size; }

    // Shared textures alive, for the tests.
    static int cachedTextureCount();

private:
    void acquire();

    QColor m_first;
    QColor m_second;
    quint32 m_size;
};
