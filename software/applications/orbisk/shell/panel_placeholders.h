#pragma once

#include <QFrame>
#include <QWidget>

class QLabel;
class QListWidget;
class RecentFiles;

// A panel whose package is still to come: the member's object name and its
// class name shown in the middle, so that the window's layout can be seen.
class PanelPlaceholder : public QWidget
{
    Q_OBJECT
public:
    PanelPlaceholder(const QString &objectName, const QString &className, QWidget *parent = nullptr);
    const QString &className() const { return m_className; }

private:
    QString m_className;
};

// The landing page's content: the recent projects, opened on activation.
class LandingWidget : public QWidget
{
    Q_OBJECT
public:
    LandingWidget(RecentFiles *recentFiles, QWidget *parent = nullptr);
    QListWidget *list() const { return m_list; }

private:
    void refill();

    RecentFiles *m_recentFiles;
    QListWidget *m_list;
};

