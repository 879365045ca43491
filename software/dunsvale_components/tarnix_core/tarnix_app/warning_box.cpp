/*
 * Builds a message box from the warning's texts and blocks the caller in exec until it closes.
 */
#include "tarnix_core/tarnix_app/warning_box.h"

#include <QApplication>
#include <QMessageBox>

void showWarningBox(const CapacityWarningText &warning)
{
    QMessageBox box(QApplication::activeWindow());
    if (!warning.title.isEmpty())
        box.setWindowTitle(warning.title);
    box.setText(warning.text);
    box.setInformativeText(warning.informativeText);
    box.exec();
}
