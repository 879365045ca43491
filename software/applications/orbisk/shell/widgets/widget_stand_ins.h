#pragma once

// The least of the application's own widget kit that the main window's
// panels build on: a tab widget with a tool bar beside its tabs and the
// walkthrough bubble. Each keeps the interface the
// panels use, so the kit's full widgets can take their place.

#include <QToolBar>
#include <QToolButton>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

class LumekTabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LumekTabWidget(QWidget *parent = nullptr);

    int addTab(QWidget *page, const QString &text);
    void addStretch();
    void setCurrentWidget(QWidget *page);
    void setCurrentIndex(int index);
    int currentIndex() const;
    QWidget *currentWidget() const;
    QWidget *widget(int index) const;
    int count() const;
    void setTabText(int index, const QString &text);
    void setTabToolTip(int index, const QString &text);
    QString tabText(int index) const;
    QString tabToolTip(int index) const;
    QTabBar *tabBar() const { return m_tabs; }
    QToolBar *toolBar() const { return m_toolBar; }

signals:
    void currentChanged(int index);

private:
    QTabBar *m_tabs;
    QToolBar *m_toolBar;
    QStackedWidget *m_pages;
};

class WalkthroughToolTip : public QWidget
{
    Q_OBJECT
public:
    explicit WalkthroughToolTip(QWidget *parent = nullptr);

    void setTitle(const QString &text);
    void setPrompt(const QString &text);
    void setDetail(const QString &text);
    void setProgress(qint64 stepIndex, qint64 stepCount);
    void setNavigable(bool on);

    QString title() const;
    QString prompt() const;
    QString progressText() const;
    bool isNavigable() const { return m_navigable; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *closeButton() const { return m_close; }

    QSize minimumSizeHint() const override;

signals:
    void closeRequested();
    void backRequested();
    void nextRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    // A press on a button acts at once: the bubble is shown over a shade
    // that lets releases through to the window beneath.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_prompt;
    QLabel *m_detail;
    QLabel *m_progress;
    QPushButton *m_back;
    QPushButton *m_next;
    QPushButton *m_close;
    bool m_navigable = false;
};
