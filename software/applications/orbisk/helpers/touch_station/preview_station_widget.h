/*
 * Keeps its place in an item model as a model, a root index and a row number, with separate roles
 * for the picture and the caption. Owners move it by index or by row, and indexChanged carries an
 * index to listeners. The arrows are handed out as actions, the picture and caption as widgets.
 */
#pragma once

// A carousel over the rows of an item model: one large preview picture with
// its caption, previous and next at the sides, wrapping at both ends.

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

class ImageView;
class QAbstractItemModel;
class QAction;
class QLabel;
class QToolButton;

class PreviewStationWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewStationWidget(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model);
    void setRootIndex(const QModelIndex &index);
    void setCurrentIndex(const QModelIndex &index);
    void setCurrentRow(int row);
    QModelIndex currentIndex() const;
    int currentRow() const { return m_row; }
    void setCaptionRole(int role);
    void setImageRole(int role);
    void setCaptionVisible(bool visible);

    QAction *previousAction() const { return m_previous; }
    QAction *nextAction() const { return m_next; }
    ImageView *imageView() const { return m_image; }
    QLabel *captionLabel() const { return m_caption; }

signals:
    void indexChanged(const QModelIndex &index);

protected:
    void changeEvent(QEvent *event) override;

private:
    int rowCount() const;
    void selectRow(int row);
    void refresh();
    void updateArrows();
    void step(int delta);

    // Turns null by itself when the model is destroyed, so check it before use.
    QPointer<QAbstractItemModel> m_model;
    QPersistentModelIndex m_root;
    // Starts at -1, no row. A plain number, it does not follow inserted or removed rows as the
    // persistent root does.
    int m_row = -1;
    int m_captionRole = Qt::DisplayRole;
    int m_imageRole = Qt::DecorationRole;
    QAction *m_previous;
    QAction *m_next;
    QToolButton *m_previousButton;
    QToolButton *m_nextButton;
    ImageView *m_image;
    QLabel *m_caption;
};
