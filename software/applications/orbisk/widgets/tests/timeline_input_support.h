/*
 * Builds Qt events by hand and sends them synchronously, so the widget's handlers have run when a
 * helper returns. The four pointer helpers differ in the button and held buttons they pass to
 * mouse(). A drag is press, dragTo, release on one widget, in that widget's coordinates.
 */
#pragma once

// Pointer and keyboard input to the timeline panel's widgets as the platform
// delivers it, with the buttons held.

#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

namespace timeline_input {

inline void mouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton,
                  Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}
inline void hoverAt(QWidget *w, QPoint p) { mouse(w, QEvent::MouseMove, p); }
inline void press(QWidget *w, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier,
                  Qt::MouseButton b = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonPress, p, b, b, m);
}
// A move names no button of its own; the held left button alone tells it from hoverAt().
inline void dragTo(QWidget *w, QPoint p) { mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
inline void release(QWidget *w, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier,
                    Qt::MouseButton b = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton, m);
}
inline bool wheel(QWidget *w, QPoint p, int dy, Qt::KeyboardModifiers modifiers)
{
    // The angle delta is in eighths of a degree, so a dy of 120 is one ordinary wheel notch.
    QWheelEvent event(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, dy), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
    return event.isAccepted();
}

// A time typed into the edit and left, as a person does.
inline void typeInto(Tarnix::NaturalTimeEditWidget *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // Emitted by hand, since neither Return nor a focus change has ended the edit.
    emit edit->editingFinished();
}

} // namespace timeline_input
