// The start benchmark's reference: the least a Qt desktop program shows, a
// main window with a menu, a tool bar and a status bar, from the same Qt.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

int main(int argc, char **argv)
{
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
