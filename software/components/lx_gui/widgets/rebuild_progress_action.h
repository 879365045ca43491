#pragma once

// The small spinning arc of the scene editor while the programming build
// runs in the background; hovering it tells how many build tasks remain. A
// build that ends within the show delay never shows it.

#include <QSize>
#include <QWidget>
#include <QWidgetAction>

#include <functional>

class QTimeLine;
class QTimer;

class RebuildProgressAction : public QWidgetAction
{
    Q_OBJECT

public:
    static constexpr int ShowDelayMs = 500;
    static constexpr int TurnMs = 1000;
    static constexpr int FrameCount = 5760;

    explicit RebuildProgressAction(QObject *parent);

    // False hides at once; true starts the show delay unless it runs already.
    void setBuilding(bool building);

    QTimer *showDelay() const { return m_showDelay; }
    QTimeLine *spinner() const { return m_spinner; }

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    void onChanged();

    QTimer *m_showDelay;
    QTimeLine *m_spinner;
};

class RebuildProgressWidget : public QWidget
{
    Q_OBJECT

public:
    // The build queue's count by default; tests give their own.
    using PendingCount = std::function<int()>;

    explicit RebuildProgressWidget(QWidget *parent = nullptr);

    void setFrame(int frame);
    int frame() const { return m_frame; }
    QSize sizeHint() const override;
    static void setPendingCountSource(PendingCount source);
    static QString remainingText(int count);

    // The arc's start in sixteenths of a degree for a frame.
    static int arcStart(int frame) { return (7200 - frame) % FrameCount; }
    static constexpr int ArcSpan = 1440;
    static constexpr int FrameCount = RebuildProgressAction::FrameCount;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_frame = 0;
    mutable QSize m_sizeHint;
};
