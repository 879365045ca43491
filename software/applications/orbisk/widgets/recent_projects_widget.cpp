/*
 * Shows the recent files model in a frameless list view wrapped by a proxy widget. The delegate
 * turns the path held by a row into the card's subtitle, and a click reads the same path and posts
 * it to the application object as a FileOpenedEvent. The widget itself opens nothing: that is left
 * to whatever handles the event.
 */
#include "orbisk/widgets/recent_projects_widget.h"

#include "tarnix_core/tarnix_app/recent_files_model.h"
#include "tarnix_core/tarnix_app/tarnix_app.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

RecentFilesItemDelegate::RecentFilesItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    cardTemplate().flags |= CardStyle::ShowSubtitle | CardStyle::ShowChevron;
}

QString RecentFilesItemDelegate::subtitleText(const QString &path)
{
    // QFileInfo asks the file system here, so the text follows the file's time at the moment of
    // the call.
    const QDateTime modified = QFileInfo(path).lastModified();
    const QLocale locale = QLocale::system();
    return path + QStringLiteral(" - ") + tr("Last modified") + QStringLiteral(": ") +
           locale.toString(modified.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(modified.time(), QLocale::LongFormat);
}

void RecentFilesItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    card.subtitle = subtitleText(index.data(RecentFilesModel::PathRole).toString());
}

RecentProjectsWidget::RecentProjectsWidget(RecentFiles *recentFiles, QWidget *parent)
    : ProxyWidget<QListView>(parent), m_model(new RecentFilesModel(recentFiles, this)),
      m_delegate(new RecentFilesItemDelegate(this))
{
    setObjectName(QStringLiteral("RecentProjectsWidget"));
    auto *view = new QListView;
    view->setObjectName(QStringLiteral("recentProjectsView"));
    // A click opens a project and leaves no row selected.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    m_model->setShowBrowseRow(false);
    view->setModel(m_model);
    view->setItemDelegate(m_delegate);
    setWidget(view);
    // Queued, and posted to the application: the view finishes its click
    // before the project opens and the page goes away.
    connect(
        view, &QListView::clicked, this,
        [](const QModelIndex &index) {
            // The event is created on the heap because postEvent takes ownership and the event
            // loop deletes it after delivery.
            QCoreApplication::postEvent(QCoreApplication::instance(),
                                        new FileOpenedEvent(index.data(RecentFilesModel::PathRole).toString()));
        },
        Qt::QueuedConnection);
}
