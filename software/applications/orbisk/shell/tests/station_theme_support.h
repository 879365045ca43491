#pragma once

// A theme of one window file (one rectangle unless given), packed by the
// real rcc, installed in the program's themes folder and read into the open
// project's library, as the touch runtime finds installed themes; it is
// also registered under its UUID for hosts without a library. Gone with it.

#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/project/installed_folders.h"
#include "orbisk/shell/lumek_app.h"

#include "touch_engine/appengine/theme_library.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>
#include <QUuid>

namespace ShellTest {

class StubStationTheme
{
public:
    static QByteArray oneRectangle()
    {
        return "import QtQuick 2.12\nRectangle { color: \"#2a7f62\"; width: 100; height: 100\n"
               "  Text { anchors.centerIn: parent; text: \"Theme \" + application.calculatePixels(10, 1) } }\n";
    }
    // A page of scene buttons, one row of 60 pixels each, lit while its
    // scene plays; a click recalls the scene, as a theme's scene page does.
    static QByteArray sceneButtons()
    {
        return R"(import QtQuick 2.12
import Touch 1.0
Rectangle {
    color: "#101010"
    Column {
        width: parent.width
        Repeater {
            model: sceneModel
            Rectangle {
                property var scene: model.scene
                width: parent.width
                height: 60
                color: scene && scene.state === Touch.SceneState.Active ? "#3cb371" : "#404040"
                border.color: "#101010"
                Text { anchors.centerIn: parent; color: "white"; font.pixelSize: 20; text: scene ? scene.name : "" }
                MouseArea { anchors.fill: parent; onClicked: scene.activate() }
            }
        }
    }
}
)";
    }
    explicit StubStationTheme(const QByteArray &window = oneRectangle())
    {
        if (!m_folder.isValid())
            return;
        QFile qml(m_folder.filePath(QStringLiteral("ProjectWindow.qml")));
        if (!qml.open(QIODevice::WriteOnly))
            return;
        qml.write(window);
        qml.close();
        QFile qrc(m_folder.filePath(QStringLiteral("theme.qrc")));
        if (!qrc.open(QIODevice::WriteOnly))
            return;
        qrc.write("<RCC><qresource prefix=\"/\"><file>ProjectWindow.qml</file></qresource></RCC>\n");
        qrc.close();
        // A station naming a theme that the library lacks gets the library's
        // default, so the stub must be in the library as well.
        if (!QDir().mkpath(installedFolder()))
            return;
        const QString packed = installedFolder() + QStringLiteral("/theme.rcc");
        if (QProcess::execute(QStringLiteral(TIRNEL_QT_RCC),
                              {QStringLiteral("-binary"), qrc.fileName(), QStringLiteral("-o"), packed}) != 0)
            return;
        QFile json(installedFolder() + QStringLiteral("/theme.json"));
        if (!json.open(QIODevice::WriteOnly))
            return;
        json.write("{\"uuid\": \"" + root().toUtf8() + "\", \"name\": \"Stub\"}");
        json.close();
        if (QResource::registerResource(packed, QStringLiteral("/") + root()))
            m_resource = packed;
        if (LumekAppEngine *engine = ShellTest::app().engine())
            engine->themeLibrary()->loadThemes({themesFolder()});
    }
    ~StubStationTheme()
    {
        if (!m_resource.isEmpty())
            QResource::unregisterResource(m_resource, QStringLiteral("/") + root());
        QDir(installedFolder()).removeRecursively();
    }
    StubStationTheme(const StubStationTheme &) = delete;
    StubStationTheme &operator=(const StubStationTheme &) = delete;

    // Null when the theme could not be registered.
    QUuid uuid() const { return m_resource.isEmpty() ? QUuid() : QUuid(root()); }

private:
    // Test processes share the program's themes folder: each installs its
    // stub under a UUID and folder of its own, so none reads another's.
    static QString root()
    {
        return QStringLiteral("5b0e3e1c-6a55-4d1e-9d7e-%1").arg(QCoreApplication::applicationPid(), 12, 16, QLatin1Char('0'));
    }
    static QString installedFolder()
    {
        return themesFolder() + QStringLiteral("/stub_station_theme_%1").arg(QCoreApplication::applicationPid());
    }
    QTemporaryDir m_folder;
    QString m_resource;
};

// A theme of two skins in the engine's library, under a UUID no other
// theme sorts after, so it never becomes the library's default.
class TwoSkinTheme
{
public:
    TwoSkinTheme(LumekAppEngine *engine, int revision)
    {
        const QString folder = m_dir.filePath(QStringLiteral("two_skins"));
        QDir().mkpath(folder);
        QFile json(folder + QStringLiteral("/theme.json"));
        json.open(QIODevice::WriteOnly);
        json.write(QStringLiteral("{\"uuid\": \"%1\", \"revision\": %2, \"name\": \"Two\", \"skins\": "
                                  "[{\"id\": 1, \"name\": \"Day\"}, {\"id\": 2, \"name\": \"Night\"}]}")
                       .arg(uuid().toString(QUuid::WithoutBraces))
                       .arg(revision)
                       .toUtf8());
        json.close();
        QFile rcc(folder + QStringLiteral("/theme.rcc"));
        rcc.open(QIODevice::WriteOnly);
        rcc.write("rcc");
        rcc.close();
        engine->themeLibrary()->loadThemes({m_dir.path()});
    }
    static QUuid uuid() { return QUuid(QStringLiteral("fe0e3e1c-6a55-4d1e-9d7e-%1").arg(QCoreApplication::applicationPid(), 12, 16, QLatin1Char('0'))); }

private:
    QTemporaryDir m_dir;
};

} // namespace ShellTest
