#include "orbisk/widgets/simulation/tag_simulation_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/simulation_proxy_models.h"
#include "orbisk/widgets/tags_view.h"

#include "lx_engine/playback/playback_api.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

bool TagSimulationDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &,
                                        const QModelIndex &index)
{
    if (rowKind(index) != TagRow)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default: return false;
    }
    bool ok = false;
    const uint tag = index.data(TagSetSimulationProxyModel::TagIdRole).toUInt(&ok);
    if (!ok)
        return false;
    PlaybackAPI::activateTag(tag, PlaybackAPI::defaultSource());
    return true;
}

int TagSimulationDelegate::rowKind(const QModelIndex &index) const
{
    return index.parent().isValid() ? TagRow : TagSetRow;
}

void TagSimulationDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    if (index.data(TagSetSimulationProxyModel::TagStateRole).toBool()) {
        const QPalette::ColorGroup group =
            card.state & QStyle::State_Enabled
                ? (card.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive)
                : QPalette::Disabled;
        card.fillColour = card.palette.color(group, QPalette::Highlight);
        card.frameColour = card.fillColour;
        card.titleColour = card.palette.color(group, QPalette::HighlightedText);
    }
    if (rowKind(index) == TagSetRow)
        card.state &= ~QStyle::State_HasFocus;
    card.elideMode = Qt::ElideMiddle;
}

TagSimulationWidget::TagSimulationWidget(LumekAppEngine *engine, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_view(new TagsView(this))
{
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    if (m_engine)
        m_view->setModel(m_engine->tagSetSimulationProxyModel());
    m_delegate = new TagSimulationDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setMouseTracking(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
}
