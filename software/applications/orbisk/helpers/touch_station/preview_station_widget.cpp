/*
 * Shows one row of an item model at a time as a picture with a caption, between two arrow buttons
 * that wrap round at the ends. The position is the parent index m_root plus the row number m_row,
 * with -1 for no row. Row changes pass through selectRow, which redraws first and then emits
 * indexChanged. Changed data or roles only redraw. setModel clears the root, so setRootIndex has
 * to come after it.
 */
#include "orbisk/helpers/touch_station/preview_station_widget.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/image_view.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

PreviewStationWidget::PreviewStationWidget(QWidget *parent)
    : QWidget(parent), m_previous(new QAction(this)), m_next(new QAction(this)), m_previousButton(new QToolButton(this)),
      m_nextButton(new QToolButton(this)), m_image(new ImageView(this)), m_caption(new QLabel(this))
{
    // The buttons take icon and trigger from their actions, so updateArrows sets the icons on the
    // actions alone.
    m_previousButton->setDefaultAction(m_previous);
    m_nextButton->setDefaultAction(m_next);
    connect(m_previous, &QAction::triggered, this, [this] { step(-1); });
    connect(m_next, &QAction::triggered, this, [this] { step(1); });
    m_caption->setAlignment(Qt::AlignCenter);
    QFont font = m_caption->font();
    font.setPointSize(18);
    font.setWeight(QFont::Light);
    m_caption->setFont(font);
    auto *centre = new QVBoxLayout;
    centre->addWidget(m_image, 1);
    centre->addWidget(m_caption);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_previousButton, 0, Qt::AlignVCenter);
    layout->addLayout(centre, 1);
    layout->addWidget(m_nextButton, 0, Qt::AlignVCenter);
    updateArrows();
}

void PreviewStationWidget::setModel(QAbstractItemModel *model)
{
    if (model == m_model.data())
        return;
    // Without this, data changes in the old model would go on redrawing the widget.
    if (m_model)
        disconnect(m_model.data(), nullptr, this, nullptr);
    m_model = model;
    m_root = QPersistentModelIndex();
    m_row = -1;
    if (m_model)
        connect(m_model.data(), &QAbstractItemModel::dataChanged, this, [this] { refresh(); });
    if (rowCount() > 0)
        selectRow(0);
}

void PreviewStationWidget::setRootIndex(const QModelIndex &index)
{
    m_root = index;
    // Forgetting the row makes selectRow(0) a real change, so indexChanged is emitted even if row
    // 0 was shown under the old root.
    m_row = -1;
    if (rowCount() > 0)
        selectRow(0);
}

void PreviewStationWidget::setCurrentIndex(const QModelIndex &index)
{
    // Only direct children of the root are accepted. Ignoring the current row also ends the echo
    // when two views follow each other's index.
    if (!index.isValid() || index.parent() != QModelIndex(m_root) || index.row() == m_row)
        return;
    selectRow(index.row());
}

void PreviewStationWidget::setCurrentRow(int row)
{
    // An out-of-range row gives an invalid index from the model and is ignored.
    if (!m_model || !m_model->index(row, 0, m_root).isValid() || row == m_row)
        return;
    selectRow(row);
}

QModelIndex PreviewStationWidget::currentIndex() const
{
    return m_model && m_row >= 0 ? m_model->index(m_row, 0, m_root) : QModelIndex();
}

void PreviewStationWidget::setCaptionRole(int role)
{
    if (role == m_captionRole)
        return;
    m_captionRole = role;
    refresh();
}

void PreviewStationWidget::setImageRole(int role)
{
    if (role == m_imageRole)
        return;
    m_imageRole = role;
    refresh();
}

void PreviewStationWidget::setCaptionVisible(bool visible)
{
    m_caption->setVisible(visible);
}

int PreviewStationWidget::rowCount() const
{
    return m_model ? m_model->rowCount(m_root) : 0;
}

void PreviewStationWidget::selectRow(int row)
{
    m_row = row;
    refresh();
    emit indexChanged(currentIndex());
}

void PreviewStationWidget::step(int delta)
{
    const int rows = rowCount();
    if (rows <= 0)
        return;
    // With no row shown, forward starts at -1 and lands on 0, while back starts at 0 and lands on
    // the last row.
    int row = m_row < 0 ? (delta > 0 ? -1 : 0) : m_row;
    // Adding rows keeps the left operand from going negative, as % would keep the sign. With 4
    // rows, back from 0 gives (0 - 1 + 4) % 4 = 3, and forward from 3 gives 8 % 4 = 0.
    row = (row + delta + rows) % rows;
    if (row != m_row)
        selectRow(row);
}

void PreviewStationWidget::refresh()
{
    const QModelIndex index = currentIndex();
    // An item without a picture keeps the one shown before.
    const QVariant image = index.data(m_imageRole);
    if (image.canConvert<QPixmap>()) {
        const QPixmap pixmap = image.value<QPixmap>();
        if (!pixmap.isNull())
            m_image->setPixmap(pixmap);
    }
    // Unlike the picture, the caption is always replaced, and becomes empty when the item has no
    // text for the role.
    m_caption->setText(index.data(m_captionRole).toString());
}

void PreviewStationWidget::updateArrows()
{
    const auto arrows = makeArrowIconPair(QStyle::PM_LargeIconSize, devicePixelRatioF(), style());
    m_previous->setIcon(arrows.first);
    m_next->setIcon(arrows.second);
    const int size = style()->pixelMetric(QStyle::PM_LargeIconSize);
    m_previousButton->setIconSize(QSize(size, size));
    m_nextButton->setIconSize(QSize(size, size));
}

void PreviewStationWidget::changeEvent(QEvent *event)
{
    // The arrow icons and their size come from the style, so they are rebuilt when it changes.
    if (event->type() == QEvent::StyleChange)
        updateArrows();
    QWidget::changeEvent(event);
}
