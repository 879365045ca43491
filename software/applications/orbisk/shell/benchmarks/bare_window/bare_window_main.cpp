// The start benchmark's reference: the least a Qt desktop program shows, a
// main window with a menu, a tool bar and a status bar, from the same Qt.
// With --raster its windows are plain raster surfaces, as the program's are:
// that start loads no GL driver either.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <cstring>

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--raster") == 0)
        QApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Open..."));
    file->addAction(QStringLiteral("&Quit"), &application, &QApplication::quit);
    window.menuBar()->addMenu(QStringLiteral("&Edit"))->addAction(QStringLiteral("&Undo"));
    QToolBar *tools = window.addToolBar(QStringLiteral("Main"));
    tools->addAction(QStringLiteral("Open"));
    tools->addAction(QStringLiteral("Undo"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(1024, 700);
    window.show();
    return application.exec();
}
