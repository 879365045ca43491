/*
 * Checks saving and restoring of window geometry against settings kept in a temporary folder. A
 * test writes the stored values by saving a window or by setting the keys directly, then restores
 * a different window and looks at its position, size and state. Expected first-start values are
 * computed from the primary screen and dpiScaled(), so they follow the screen in use.
 */
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/window_geometry.h"

#include "widget_test_app.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Each test writes a settings file of its own.
class WindowGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WidgetTestSupport::application();
        // setPath() affects only QSettings objects made afterwards, so it has to come before the
        // settings object; the application comes first because available() needs a screen.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        settings = std::make_unique<VersionedSettings>(SoftwareVersion(2, 3, 4));
    }
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Declared before the settings and so destroyed after them: whatever they write while closing
    // still finds its folder.
    QTemporaryDir folder;
    std::unique_ptr<VersionedSettings> settings;
};

// Reports no size hint, as a plain window does before it has a layout.
class HintlessWidget : public QWidget
{
public:
    QSize sizeHint() const override { return QSize(); }
};

TEST_F(WindowGeometryTest, KeyPrefixes)
{
    EXPECT_EQ(Tarnix::geometryKeyPrefix(QStringLiteral("LumekGui")), QStringLiteral("Geometry/LumekGui/"));
    // An empty name adds no level, so such keys lie directly under Geometry/, as the maximised
    // test uses them.
    EXPECT_EQ(Tarnix::geometryKeyPrefix(QString()), QStringLiteral("Geometry/"));
}

TEST_F(WindowGeometryTest, FirstStartOpensAtTheScaledDefaultCutToTheScreenAndCentred)
{
    HintlessWidget window;
    // A null rectangle means the caller has no default of its own; the one worked out is returned
    // through it.
    QRect defaultRect;
    restoreGeometry(*settings, &window, QStringLiteral("Main"), defaultRect);
    QRect expected(0, 0, int(dpiScaled(1024)), int(dpiScaled(768)));
    // At scale 1 on an 800 by 800 screen, 1024 by 768 is cut to 800 by 768. The cut comes before
    // the centring, since moveCenter() works from the final size.
    expected.setWidth(std::min(expected.width(), available().width()));
    expected.setHeight(std::min(expected.height(), available().height()));
    expected.moveCenter(available().center());
    EXPECT_EQ(defaultRect, expected) << "written back to the caller";
    EXPECT_EQ(window.pos(), expected.topLeft());
    EXPECT_EQ(window.size(), expected.size());
    EXPECT_FALSE(window.isMaximized());

    // A given default is used as it stands.
    QWidget other;
    QRect given(20, 30, 300, 200);
    restoreGeometry(*settings, &other, QStringLiteral("Other"), given);
    EXPECT_EQ(given, QRect(20, 30, 300, 200));
    EXPECT_EQ(other.geometry().size(), QSize(300, 200));
    EXPECT_EQ(other.pos(), QPoint(20, 30));
}

TEST_F(WindowGeometryTest, SavedPlaceComesBackAndALostOneIsCentredWithItsSize)
{
    QWidget window;
    window.move(40, 50);
    window.resize(320, 240);
    saveGeometry(*settings, &window, QStringLiteral("Main"));
    EXPECT_EQ(settings->value(QStringLiteral("Geometry/Main/Position")).toPoint(), QPoint(40, 50));
    EXPECT_EQ(settings->value(QStringLiteral("Geometry/Main/Size")).toSize(), QSize(320, 240));
    EXPECT_EQ(settings->value(QStringLiteral("Geometry/Main/Maximised")).toBool(), false);

    QWidget again;
    // Unlike the stored 320 by 240, so a wrong fall back to the default would show in the size.
    QRect defaultRect(0, 0, 100, 100);
    restoreGeometry(*settings, &again, QStringLiteral("Main"), defaultRect);
    EXPECT_EQ(again.pos(), QPoint(40, 50));
    EXPECT_EQ(again.size(), QSize(320, 240));

    // Where a disconnected monitor was.
    settings->setValue(QStringLiteral("Geometry/Main/Position"), QPoint(available().right() + 500, 10));
    QWidget lost;
    restoreGeometry(*settings, &lost, QStringLiteral("Main"), defaultRect);
    EXPECT_EQ(lost.size(), QSize(320, 240));
    EXPECT_EQ(QRect(lost.pos(), lost.size()).center(), available().center());
}

TEST_F(WindowGeometryTest, MaximisedComesBackMaximisedAfterItsStoredGeometry)
{
    settings->setValue(QStringLiteral("Geometry/Position"), QPoint(5, 6));
    settings->setValue(QStringLiteral("Geometry/Size"), QSize(400, 300));
    settings->setValue(QStringLiteral("Geometry/Maximised"), true);
    QWidget window;
    QRect defaultRect(0, 0, 100, 100);
    restoreGeometry(*settings, &window, QString(), defaultRect);
    // windowState() is a set of flags, so the maximised bit is tested and not the whole value.
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    // Not shown, the window keeps the stored geometry under the state.
    EXPECT_EQ(window.geometry(), QRect(5, 6, 400, 300));
}

TEST_F(WindowGeometryTest, UnreadableStoredValuesCountAsAbsent)
{
    settings->setValue(QStringLiteral("Geometry/Bad/Position"), QStringLiteral("over there"));
    // This one does read back as a QSize, unlike the text above, so it must be turned down for its
    // value: a negative width and no height.
    settings->setValue(QStringLiteral("Geometry/Bad/Size"), QSize(-5, 0));
    // QVariant turns any text but an empty one, "0" or "false" into true, so a bare toBool() would
    // open this window maximised.
    settings->setValue(QStringLiteral("Geometry/Bad/Maximised"), QStringLiteral("maybe"));
    QWidget window;
    QRect defaultRect(30, 40, 200, 150);
    restoreGeometry(*settings, &window, QStringLiteral("Bad"), defaultRect);
    EXPECT_EQ(window.pos(), QPoint(30, 40));
    EXPECT_EQ(window.size(), QSize(200, 150));
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
}

} // namespace
