// Runs the QML test cases of this folder with the module registered as a
// theme sees it: "DovuvEzir 1.0" and the "Touch 1.0" enumerations.

#include "touch_engine/appengine/qml_registration.h"

#include <QObject>
#include <QtQuickTest>

class TouchQmlTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        if (!Touch::registerQmlEnumerations() || !Touch::registerQmlTypes())
            qFatal("the touch engine's QML types could not be registered");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(touch_engine_qml, TouchQmlTestSetup)

#include "qml_test_runner.moc"
