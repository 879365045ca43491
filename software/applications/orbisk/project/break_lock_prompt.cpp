/*
 * Asks in a modal warning whether to break a project's lock, and returns true only if the break
 * button was pressed.
 */
#include "orbisk/project/vastel_orbisk_project.h"

#include "tarnix_core/util/product_constants.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

bool askToBreakLock()
{
    // A headless run has no one to ask; keeping the lock is the safe answer.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QCoreApplication::translate("QObject", "Project is locked"));
    box.setText(QCoreApplication::translate("QObject",
                                            "This project is open in another instance of %1. Do you want to break the lock?")
                    .arg(ProductFullName));
    box.setInformativeText(QCoreApplication::translate(
        "QObject", "Only break the lock if you are sure that the project is not in use. Otherwise, this could lead to "
                   "corruption of the project if another application is editing it."));
    QPushButton *breakButton =
        box.addButton(QCoreApplication::translate("QObject", "Break Lock"), QMessageBox::AcceptRole);
    // With a Cancel button present, Escape or closing the window counts as Cancel, so the lock is
    // kept.
    box.addButton(QMessageBox::Cancel);
    box.exec();
    // The clicked button is compared because the value exec() returns for a custom button is not a
    // standard button code.
    return box.clickedButton() == breakButton;
}
