/*
 * Shows a received message in a modal box and returns once the user closes it.
 */
#include "tarnix_core/tarnix_app/message_box_message_handler.h"

#include <QApplication>
#include <QMessageBox>

void MessageBoxMessageHandler::message(const QString &received)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    box.setInformativeText(received);
    box.exec();
}
