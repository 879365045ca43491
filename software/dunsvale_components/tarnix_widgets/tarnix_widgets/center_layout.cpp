/*
 * Sizes one item from its hint, its limits and the room inside the margins, and puts it in the
 * middle. The sizes asked of the item are cached on first use and kept until invalidate is called,
 * so whatever changes the item must invalidate the layout. The layout owns the item it holds.
 */
#include "tarnix_widgets/center_layout.h"

#include <QWidget>

#include <algorithm>

CenterLayout::CenterLayout(QWidget *parent) : QLayout(parent) {}

CenterLayout::~CenterLayout() { delete m_item; }

void CenterLayout::addItem(QLayoutItem *item)
{
    // There is room for one item, so a second one replaces and deletes the first.
    delete m_item;
    m_item = item;
    invalidate();
}

QLayoutItem *CenterLayout::itemAt(int index) const { return index == 0 ? m_item : nullptr; }

QLayoutItem *CenterLayout::takeAt(int index)
{
    if (index != 0 || !m_item)
        return nullptr;
    QLayoutItem *item = m_item;
    // Let go without deleting, so the caller now owns the item.
    m_item = nullptr;
    invalidate();
    return item;
}

int CenterLayout::count() const { return m_item ? 1 : 0; }

Qt::Orientations CenterLayout::expandingDirections() const { return {}; }

void CenterLayout::invalidate()
{
    m_cacheValid = false;
    QLayout::invalidate();
}

void CenterLayout::updateCache() const
{
    if (m_cacheValid)
        return;
    const QMargins margins = contentsMargins();
    const QSize extra(margins.left() + margins.right(), margins.top() + margins.bottom());
    if (m_item) {
        const QSize minimum = m_item->minimumSize();
        // The minimum wins over a smaller maximum, and the hint is then held between the two.
        m_itemMaximum = m_item->maximumSize().expandedTo(minimum);
        m_itemHint = m_item->sizeHint().expandedTo(minimum).boundedTo(m_itemMaximum);
        m_minimum = minimum + extra;
        m_hint = m_itemHint + extra;
    } else {
        m_itemMaximum = m_itemHint = QSize(0, 0);
        m_minimum = m_hint = extra;
    }
    m_cacheValid = true;
}

QSize CenterLayout::sizeHint() const
{
    updateCache();
    return m_hint;
}

QSize CenterLayout::minimumSize() const
{
    updateCache();
    return m_minimum;
}

void CenterLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (!m_item)
        return;
    updateCache();
    const QMargins margins = contentsMargins();
    const QSize available(rect.width() - margins.left() - margins.right(), rect.height() - margins.top() - margins.bottom());
    // An item that is not a widget gets the default policy, which is fixed, so it keeps to its
    // hint.
    const QSizePolicy policy = m_item->widget() ? m_item->widget()->sizePolicy() : QSizePolicy();
    auto extent = [](QSizePolicy::Policy p, int room, double fraction, int hint) {
        // Expanding and ignored policies take the fraction but no less than the hint: a room of
        // 400 at 0.5 gives 200 for a hint of 120, and 250 for a hint of 250. Other policies take
        // the hint, cut to the room.
        if (p & (QSizePolicy::ExpandFlag | QSizePolicy::IgnoreFlag))
            return std::max(int(room * fraction), hint);
        return std::min(room, hint);
    };
    QSize size(extent(policy.horizontalPolicy(), available.width(), m_horizontalFraction, m_itemHint.width()),
               extent(policy.verticalPolicy(), available.height(), m_verticalFraction, m_itemHint.height()));
    size = size.boundedTo(m_itemMaximum);
    // A width of 200 in a rectangle 400 wide starts 100 from its left.
    const QPoint topLeft(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2);
    m_item->setGeometry(QRect(topLeft, size));
}

void CenterLayout::setHorizontalFraction(double fraction)
{
    // Values outside 0 to 1 are clamped first, so setting 1.5 twice changes the layout once at
    // most.
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == m_horizontalFraction)
        return;
    m_horizontalFraction = fraction;
    invalidate();
}
