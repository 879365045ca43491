/*
 * Turns a model row into a CardStyle and uses that one layout for painting, for the row height and
 * for placing the editor, so the three agree. cardLayout is the shared path: it completes the
 * view's option, builds the card from the template and the two text roles, and lets the concrete
 * delegate adjust it last.
 */
#include "orbisk/models/abstract_lumek_item_delegate.h"

#include "tarnix_widgets/dpi.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyleOptionFrame>

AbstractLumekItemDelegate::AbstractLumekItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

int AbstractLumekItemDelegate::cardWidth() const { return int(dpiScaled(100)); }

CardStyle AbstractLumekItemDelegate::cardLayout(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Copied because initStyleOption and the editing flag write to the option, and the caller's is
    // const.
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    // An open editor takes the title's place, so the card leaves it out.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(copy.widget); view && view->indexWidget(index))
        copy.state |= QStyle::State_Editing;
    CardStyle card = cardStyleForIndex(copy, index, &m_template, m_textRole, m_subtitleRole);
    // Runs after the template and item data are applied, so the concrete delegate has the last
    // word.
    initCardStyle(card, index);
    return card;
}

void AbstractLumekItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    paintCard(painter, cardLayout(option, index));
}

QSize AbstractLumekItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(cardWidth(), cardSizeHint(cardLayout(option, index)).height());
}

QWidget *AbstractLumekItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(cardLayout(option, index).titleFont);
    return editor;
}

// The parent is read before the base call, which disposes of the editor. update() only queues a
// repaint.
void AbstractLumekItemDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // The row's title comes back once the editor has gone.
    if (QWidget *parent = editor ? editor->parentWidget() : nullptr)
        parent->update();
    QStyledItemDelegate::destroyEditor(editor, index);
}

void AbstractLumekItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *lineEdit = qobject_cast<QLineEdit *>(editor);
    if (!lineEdit) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // A model change under a focused editor must not eat what the user typed.
    if (lineEdit->hasFocus() && lineEdit->text() != index.data(Qt::EditRole).toString())
        return;
    // Setting the text drops the selection, so a full one is remembered and restored. Empty text
    // is excluded, as it would equal its empty selection.
    const bool allSelected = !lineEdit->text().isEmpty() && lineEdit->selectedText() == lineEdit->text();
    QStyledItemDelegate::setEditorData(editor, index);
    if (allSelected)
        lineEdit->selectAll();
}

void AbstractLumekItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                     const QModelIndex &index) const
{
    const CardStyle card = cardLayout(option, index);
    QStyleOptionFrame frame;
    frame.initFrom(editor);
    frame.rect = card.rect.toRect();
    const QRect contents = editor->style()->subElementRect(QStyle::SE_LineEditContents, &frame, editor);
    // The line edit's inner margin is subtracted so that its text starts at the card's margin:
    // with the card at x 0, a margin of 8 and contents at 2, the editor moves by 6. The right side
    // works likewise.
    const int left = int(cardLeftMargin(card) - contents.left());
    const int top = int(cardContentOffset(card));
    const int right = int(-(cardRightMargin(card) - (card.rect.right() - contents.right())));
    editor->setGeometry(option.rect.adjusted(left, top, right, 0));
}
