#include "orbisk/widgets/suggestions_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/walkthrough/suggestion_library.h"
#include "orbisk/models/suggestion_delegates.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>

#include <memory>

SuggestionsWidget::SuggestionsWidget(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_engine(engine), m_view(new QListView(this)),
      m_model(new SuggestionSortModel(engine->suggestionLibrary(), this)), m_delegate(new SuggestionItemDelegate(this))
{
    setObjectName(QStringLiteral("SuggestionsWidget"));
    m_view->setObjectName(QStringLiteral("suggestionsView"));
    m_view->setFlow(QListView::LeftToRight);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);

    connect(m_view, &QListView::clicked, this, &SuggestionsWidget::onClicked);
    connect(m_view, &QWidget::customContextMenuRequested, this, &SuggestionsWidget::onContextMenuRequested);
    retranslateUi();
}

void SuggestionsWidget::retranslateUi()
{
    m_delegate->retranslate();
    m_view->viewport()->update();
}

void SuggestionsWidget::onClicked(const QModelIndex &index)
{
    const QUuid walkthrough = index.data(SuggestionLibrary::WalkthroughRole).toUuid();
    // Posted: the view finishes its own click handling before the tour starts.
    if (!walkthrough.isNull())
        QCoreApplication::postEvent(m_engine, new StartWalkthroughEvent(walkthrough));
}

QMenu *SuggestionsWidget::createContextMenu(const QPoint &point)
{
    const QModelIndex index = m_view->indexAt(point);
    if (!index.isValid())
        return nullptr;
    const QUuid suggestion = index.data(SuggestionLibrary::UuidRole).toUuid();
    SuggestionLibrary *library = m_engine->suggestionLibrary();
    auto *menu = new QMenu(this);
    auto add = [&](const QString &text, int role, std::function<void(bool)> toggled) {
        QAction *action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(index.data(role).toBool());
        connect(action, &QAction::toggled, menu, std::move(toggled));
    };
    add(tr("Ignore in all projects"), SuggestionLibrary::IgnoredLocallyRole,
        [library, suggestion](bool checked) { library->setIgnoredLocally(suggestion, checked); });
    add(tr("Ignore in this project"), SuggestionLibrary::IgnoredInProjectRole,
        [library, suggestion](bool checked) { library->setSuggestionIgnored(suggestion, checked); });
    add(tr("Mark as done"), SuggestionLibrary::DoneInProjectRole,
        [library, suggestion](bool checked) { library->setSuggestionDone(suggestion, checked); });
    return menu;
}

void SuggestionsWidget::onContextMenuRequested(const QPoint &point)
{
    const std::unique_ptr<QMenu> menu(createContextMenu(point));
    if (menu)
        menu->exec(m_view->viewport()->mapToGlobal(point));
}
