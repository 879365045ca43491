#pragma once

// Draws the array being laid out in the plan's foreground: its fixtures
// (past the capacity and outside the space in their own colours), the
// numbering path, the outline, the rotation handle and the resize glyph.

#include <QObject>

#include <functional>

class ArrayCreationToolPropertyModel;
class ArrayRotationHandle;
class QPainter;
class QPainterPath;
class QPalette;
class ResizeCursorGlyph;

class ArrayCreationToolPainter : public QObject
{
    Q_OBJECT
public:
    ArrayCreationToolPainter(const ResizeCursorGlyph *glyph, const QPainterPath *outline,
                             const ArrayRotationHandle *handle, ArrayCreationToolPropertyModel *model,
                             std::function<quint32(qint32 spaceId)> spaceColourOf);
    ~ArrayCreationToolPainter() override;

    void paint(QPainter *painter, const QPalette &palette) const;
    quint32 spaceColour() const { return m_spaceColour; }

private:
    void paintFixtures(QPainter *painter, const QPalette &palette) const;
    void paintOutline(QPainter *painter, const QPalette &palette) const;
    void updateSpaceColour();

    quint32 m_spaceColour = 0;
    ArrayCreationToolPropertyModel *m_model;
    const ResizeCursorGlyph *m_glyph;
    const QPainterPath *m_outline;
    const ArrayRotationHandle *m_handle;
    std::function<quint32(qint32 spaceId)> m_spaceColourOf;
};
