#pragma once

#include <QCoreApplication>
#include <QString>

// The properties pages translate their labels in the context "QWidget".
inline QString widgetTr(const char *text) { return QCoreApplication::translate("QWidget", text); }
