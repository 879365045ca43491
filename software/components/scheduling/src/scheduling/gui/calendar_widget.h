/*
 * Declares the small calendar in three parts: a view that forwards events to a page, a bar that
 * shows and steps the month, and a frame that owns the selection and the page and joins the two.
 * The frame's setters pass on to the page; those for the renderer and for hovering also see to the
 * palette and to the view's mouse tracking.
 */
#pragma once

#include "scheduling/gui/calendar_page.h"
#include "tarnix_core/util/month.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QFrame>
#include <QToolBar>

#include <memory>

class QAction;
class QLabel;

namespace Scheduling {

// Shows a calendar page and hands it the mouse.
class CalendarPageView : public QWidget
{
    Q_OBJECT
public:
    explicit CalendarPageView(CalendarPage *page, QWidget *parent = nullptr);

protected:
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Not owned; it must outlive the view.
    CalendarPage *m_page;
};

// The month's name and year between buttons to the previous and next month.
class CalendarNavigationBar : public TranslatableWidget<QToolBar, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit CalendarNavigationBar(QWidget *parent = nullptr);
    ~CalendarNavigationBar() override;

    void retranslateUi() override;
    void setMonth(Tarnix::Month month);
    void setYear(int year);
    QString labelText() const;
    QAction *nextAction() const { return m_next.get(); }
    QAction *previousAction() const { return m_previous.get(); }

signals:
    void showNext();
    void showPrevious();

private:
    void updateLabel();

    QLabel *m_label;
    // Starts as no month, so the first setMonth() with a real one counts as a change and updates
    // the label.
    Tarnix::Month m_month = Tarnix::NoMonth;
    int m_year = 0;
    // Owned here and created without a parent; the toolbar merely shows them.
    std::unique_ptr<QAction> m_next;
    std::unique_ptr<QAction> m_previous;
};

// A small month calendar: pick a day, step from month to month.
class CalendarWidget : public QFrame
{
    Q_OBJECT
public:
    explicit CalendarWidget(QWidget *parent = nullptr);
    ~CalendarWidget() override;

    void setHighlightToday(bool highlight) { m_page->setHighlightToday(highlight); }
    void setDayNameStyle(int style) { m_page->setDayNameStyle(style); }
    void setCellSize(const QSize &size) { m_page->setCellSize(size); }
    void setMargins(const QMargins &margins) { m_page->setMargins(margins); }
    void setRenderer(std::unique_ptr<AbstractRenderer> renderer);
    void setHoverEnabled(bool enabled);

    CalendarPage &page() { return *m_page; }
    CalendarSelection &selection() { return m_selection; }
    CalendarNavigationBar *navigationBar() const { return m_bar; }
    CalendarPageView *pageView() const { return m_view; }

signals:
    void currentPageChanged(int year, Tarnix::Month month);
    void selectionChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Declared before the page, which points to it, so that it is destroyed after the page.
    CalendarSelection m_selection;
    std::unique_ptr<CalendarPage> m_page;
    // Bar and view are child widgets of this frame; the destructor deletes the view early and
    // leaves the bar to Qt.
    CalendarNavigationBar *m_bar;
    CalendarPageView *m_view;
};

} // namespace Scheduling
