#pragma once

#include "orbisk/models/abstract_lumek_item_delegate.h"

#include "tarnix_widgets/proxy_widget.h"

#include <QListView>

class RecentFiles;
class RecentFilesModel;

// A recent project's card: its name over its path and last change.
class RecentFilesItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT
public:
    explicit RecentFilesItemDelegate(QObject *parent = nullptr);
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;

    // "path - Last modified: date time" in the system locale; a file that is
    // gone gives empty date and time.
    static QString subtitleText(const QString &path);
};

// The landing page's list of recent projects; a click opens one.
class RecentProjectsWidget : public ProxyWidget<QListView>
{
    Q_OBJECT
public:
    explicit RecentProjectsWidget(RecentFiles *recentFiles, QWidget *parent = nullptr);

    QListView *view() const { return widget(); }
    RecentFilesModel *model() const { return m_model; }
    RecentFilesItemDelegate *delegate() const { return m_delegate; }

private:
    RecentFilesModel *m_model;
    RecentFilesItemDelegate *m_delegate;
};
