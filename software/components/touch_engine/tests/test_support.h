#pragma once

#include "touch_engine/appengine/comms_interfaces.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <mutex>

namespace TouchTest {

// One application for every suite of this program; offscreen.
inline QGuiApplication &gui()
{
    static int argc = 1;
    static char name[] = "touch_engine_tests";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt Quick draws without a GPU, as on the build machines.
        qputenv("QT_QUICK_BACKEND", "software");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

// A default locale for the test's length.
struct DefaultLocale
{
    explicit DefaultLocale(const QString &name) { QLocale::setDefault(QLocale(name)); }
    ~DefaultLocale() { QLocale::setDefault(saved); }
    QLocale saved = QLocale();
};

// Warnings without the machine's own complaint, which is not ours.
inline QStringList meaningful(QStringList warnings)
{
    warnings.erase(std::remove_if(warnings.begin(), warnings.end(),
                                  [](const QString &w) { return w.startsWith(QLatin1String("QStandardPaths:")); }),
                   warnings.end());
    return warnings;
}

// Every item below root of that object name, in drawing order.
inline QList<QQuickItem *> named(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *item : root->childItems()) {
        if (item->objectName() == name)
            found << item;
        found << named(item, name);
    }
    return found;
}

// The picture of a frame drawn after the call; null when none came.
inline QImage grabFrame(QQuickWindow &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.update();
    if (!swapped.wait(20000))
        return {};
    // The offscreen platform keeps what was drawn in the window's backing
    // store, which only the screen hands out.
    return window.screen()->grabWindow(window.winId()).toImage();
}

// Every Qt warning (QML's included) while it lives, for the test to read
// or to fail on.
class WarningCollector
{
public:
    WarningCollector() : m_previous(qInstallMessageHandler(&WarningCollector::handle))
    {
        std::lock_guard<std::mutex> lock(mutex());
        current() = this;
    }
    ~WarningCollector()
    {
        qInstallMessageHandler(m_previous);
        std::lock_guard<std::mutex> lock(mutex());
        current() = nullptr;
    }
    WarningCollector(const WarningCollector &) = delete;
    WarningCollector &operator=(const WarningCollector &) = delete;

    QStringList take()
    {
        std::lock_guard<std::mutex> lock(mutex());
        QStringList all;
        all.swap(m_warnings);
        return all;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        std::lock_guard<std::mutex> lock(mutex());
        if (current())
            current()->m_warnings << text;
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static WarningCollector *&current()
    {
        static WarningCollector *c = nullptr;
        return c;
    }
    QtMessageHandler m_previous;
    QStringList m_warnings;
};

// What the runtime asked of playback, one line a call.
struct RecordingComms : Touch::AbstractCommsInterface
{
    QStringList calls;
    void requestActiveTags() override { calls << QStringLiteral("requestActiveTags"); }
    void activateScene(Touch::SceneId scene) override { calls << QStringLiteral("activateScene %1").arg(scene); }
    void setSpaceIntensityMaster(Touch::SpaceId space, double value) override
    {
        calls << QStringLiteral("setSpaceIntensityMaster %1 %2").arg(space).arg(value);
    }
    bool setSpaceIntensityOverride(Touch::SpaceId space, double value) override
    {
        calls << QStringLiteral("setSpaceIntensityOverride %1 %2").arg(space).arg(value);
        return true;
    }
    bool setSpaceColourOverride(Touch::SpaceId space, const QColor &colour) override
    {
        calls << QStringLiteral("setSpaceColourOverride %1 %2").arg(space).arg(colour.isValid() ? colour.name() : "none");
        return true;
    }
    bool setSpaceColourTemperatureOverride(Touch::SpaceId space, double value) override
    {
        calls << QStringLiteral("setSpaceColourTemperatureOverride %1 %2").arg(space).arg(value);
        return true;
    }
    void activateTag(Touch::TagId tag) override { calls << QStringLiteral("activateTag %1").arg(tag); }
};

} // namespace TouchTest
