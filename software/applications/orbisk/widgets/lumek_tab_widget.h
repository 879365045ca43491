#pragma once

#include <QWidget>

class ProppedUpToolBar;
class QAction;
class QStackedWidget;
class QTabBar;
class QToolBar;

// Tabs with a tool bar taking the rest of their row, above the pages, with
// a rule across the top of the page area. Actions added to the widget show
// on the tool bar.
class LumekTabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LumekTabWidget(QWidget *parent = nullptr);

    int addTab(QWidget *page, const QString &text);
    QAction *addSeparator();
    // Tool bar items added after it sit at the right end of the row.
    void addStretch();
    QAction *addToolBarWidget(QWidget *widget);
    int indexOf(QWidget *page) const;
    QWidget *currentWidget() const;
    void setCurrentWidget(QWidget *page);
    void setTabText(int index, const QString &text);
    void setTabToolTip(int index, const QString &text);

    void setCurrentIndex(int index);
    int currentIndex() const;
    QWidget *widget(int index) const;
    int count() const;
    QString tabText(int index) const;
    QString tabToolTip(int index) const;
    QTabBar *tabBar() const { return m_tabs; }
    QToolBar *toolBar() const;
    QStackedWidget *pages() const { return m_pages; }

signals:
    void currentChanged(int index);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTabBar *m_tabs;
    ProppedUpToolBar *m_toolBar;
    QStackedWidget *m_pages;
};
