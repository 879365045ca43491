/*
 * Draws an icon inside a line edit and routes keys between the field and its window. Qt first
 * offers a key as a ShortcutOverride, where event() claims it or leaves it to the window's
 * shortcuts; a claimed key then arrives in keyPressEvent, which clears the text or emits an arrow
 * signal.
 */
#include "tarnix_widgets/search_field.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QStyle>

// A free function at global scope, because Q_INIT_RESOURCE does not work inside a namespace.
static void searchFieldInitResources()
{
    Q_INIT_RESOURCE(tarnix_widgets);
}

SearchField::SearchField(QWidget* parent) : QLineEdit(parent)
{
    searchFieldInitResources();
    setPlaceholderText(tr("Search"));
    setClearButtonEnabled(true);
    loadIcon();
}

int SearchField::frameWidth() const
{
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
}

void SearchField::loadIcon()
{
    m_searchIcon = QPixmap(QLatin1String(ICON_PATH));
    const QMargins margins = textMargins();
    // Reserves the room paintEvent draws in: a 16 pixel icon and a frame of 2 give a margin of 21,
    // with the icon at x 5 to 20. The left margin is replaced, not added to, so reloading on a
    // style change does not widen it.
    setTextMargins(m_searchIcon.width() + frameWidth() + 3, margins.top(), margins.right(), margins.bottom());
}

QSize SearchField::minimumSizeHint() const
{
    QSize size = QLineEdit::minimumSizeHint();
    const int frame = frameWidth();
    size.setWidth(std::max(size.width(), m_searchIcon.width() + 2 * frame));
    size.setHeight(std::max(size.height(), m_searchIcon.height() + 2 * frame));
    return size;
}

bool SearchField::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        loadIcon();
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Claimed only when there is text to clear; else the window's shortcuts get it.
            if (!text().isEmpty())
                event->accept();
            return true;
        }
        // Claimed so that a window shortcut on an arrow key cannot keep upPressed or downPressed
        // from being emitted.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            event->accept();
            return true;
        }
        // QLineEdit would claim these for its own text history; returning before it is asked lets
        // the window's undo and redo shortcuts win.
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void SearchField::paintEvent(QPaintEvent* event)
{
    // The base paints first, or its background would cover the icon.
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(frameWidth() + 3, (height() - m_searchIcon.height()) / 2, m_searchIcon);
}

void SearchField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: clear(); break;
    case Qt::Key_Up: emit upPressed(); break;
    case Qt::Key_Down: emit downPressed(); break;
    default: QLineEdit::keyPressEvent(event); return;
    }
    event->accept();
}

void SearchField::focusInEvent(QFocusEvent* event)
{
    selectAll();
    QLineEdit::focusInEvent(event);
}

void SearchField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setPlaceholderText(tr("Search"));
    QLineEdit::changeEvent(event);
}
