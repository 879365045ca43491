#pragma once

#include <QFrame>
#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;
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

// Covers its parent with a header and a bar while progress is reported.
class LumekProgressOverlayWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LumekProgressOverlayWidget(QWidget *parent);
    // Shown while done < total (or both 0); hidden with its texts cleared at
    // the end.
    void setProgress(quint64 done, quint64 total);
    void setText(const QString &text, const QString &detail);
    QString text() const;
    QString detail() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_header;
    QLabel *m_detail;
    QProgressBar *m_bar;
};

// A thin rule between panels.
class LineWidget : public QFrame
{
    Q_OBJECT
public:
    LineWidget(Qt::Orientation orientation, QWidget *parent = nullptr);
};
