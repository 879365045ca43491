/*
 * Stores colours in lists, publishes the lists as rows of one shared item model, and displays a
 * list as a grid of clickable cells. A palette announces edits through changed(), and palette
 * sources add or withdraw whole palettes through the model. The library widget has slots shaped
 * for the model's row signals and passes a picked colour outward through colourSelected().
 */
#pragma once

#include "tarnix_core/util/rgb_data.h"
#include "tarnix_gui/checkerboard_brush.h"
#include "tarnix_widgets/semi_scroll_area.h"

#include <QAbstractItemModel>
#include <QList>
#include <QObject>
#include <QWidget>

class QVBoxLayout;

// An ordered list of colours.
class ColourPalette : public QObject
{
    Q_OBJECT
public:
    explicit ColourPalette(QObject *parent = nullptr);

    // Hands out a reference to the live list, not a copy, so edits to the palette show through
    // while a caller iterates.
    const QList<RGBData> &colours() const { return m_colours; }
    int count() const { return m_colours.size(); }
    RGBData colourAt(int index) const;
    void addColour(RGBData colour);
    void moveColour(int from, int to);
    void removeColourAt(int index);

signals:
    void changed();

private:
    QList<RGBData> m_colours;
};

// The process-wide library of palettes; the palettes are owned elsewhere.
class ColourPaletteModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static ColourPaletteModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Rows out of range give nullptr, so callers must test the result: with two palettes, rows -1
    // and 2 both yield null.
    ColourPalette *paletteAt(int row) const { return row >= 0 && row < m_palettes.size() ? m_palettes[row] : nullptr; }
    // Palette sources announce their palettes through these.
    void insertPalette(int row, ColourPalette *palette);
    void removePalette(int row);

private:
    // Private, so outside code can reach the model only through instance().
    ColourPaletteModel() = default;

    QList<ColourPalette *> m_palettes;
};

// One palette as a grid of colour cells: a click picks a colour; in edit
// mode colours are removed with their badge and reordered by dragging.
class ColourPaletteEditorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ColourPaletteEditorWidget(QWidget *parent = nullptr);

    ColourPalette *palette() const { return m_palette; }
    void setPalette(ColourPalette *palette);
    bool isEditEnabled() const { return m_editEnabled; }
    void setEditEnabled(bool on);
    // An index of -1 means there is none, so a drag of cell 0 still counts as dragging.
    bool isDragging() const { return m_dragIndex != -1; }

    int columns() const { return columnsFor(width()); }
    QRect cellRect(int index) const;
    int cellAt(const QPoint &point, bool fallBackToLast) const;
    int removeBadgeAt(const QPoint &point) const;
    int hoverIndex() const { return m_hoverIndex; }
    int dropIndex() const { return m_dropIndex; }

    // Makes layouts ask heightForWidth(), because a narrower grid has fewer columns and so needs
    // more rows.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void colourSelected(RGBData colour);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onPaletteChanged();
    void updateCursor();
    int columnsFor(int width) const;
    int hitTest(const QPoint &point, double xOffset, double extent, bool fallBackToLast) const;
    void drawCell(QPainter &painter, const QRect &rect, const RGBData &colour, bool hovered, bool sunken) const;

    // Null until a palette is set, so code that reads it must allow for an editor without one.
    ColourPalette *m_palette = nullptr;
    int m_hoverIndex = -1;
    bool m_hoverOnRemove = false;
    int m_pressIndex = -1;
    int m_dragIndex = -1;
    int m_dropIndex = -1;
    bool m_editEnabled = false;
    CheckerboardBrush m_checkerboard{10};
    double m_hSpacing = 0;
    double m_vSpacing = 0;
    double m_pitchX = 0;
    double m_pitchY = 0;
};

// One editor per palette of the library, stacked in a vertical scroll area.
class ColourPaletteLibraryWidget : public SemiScrollArea
{
    Q_OBJECT
public:
    explicit ColourPaletteLibraryWidget(QWidget *parent = nullptr);

    void setEditEnabled(bool on);
    int editorCount() const;
    ColourPaletteEditorWidget *editorAt(int index) const;

signals:
    void colourSelected(const RGBData &colour);

public slots:
    void saveColour(RGBData colour);
    // As in the model's signal, start and end are both inclusive: 2 and 4 mean three rows.
    void rowsInserted(const QModelIndex &parent, int start, int end);
    // The model signals this before the removal, while the rows still exist.
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end);

private:
    QVBoxLayout *m_layout = nullptr;
};
