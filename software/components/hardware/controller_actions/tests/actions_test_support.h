/*
 * Creates the QApplication on the first call and leaves it undeleted; argc and argv are static
 * because Qt keeps using them for the application's whole life.
 */
#pragma once

// The Widgets application the controllers' actions need, offscreen.

#include "network_test_support.h"

#include <QApplication>

namespace ActionsTest {

inline QApplication &widgetsApplication()
{
    static int argc = 1;
    static char arg0[] = "controller_actions_tests";
    static char *argv[] = {arg0, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    NetTest::application();
    return *app;
}

} // namespace ActionsTest
