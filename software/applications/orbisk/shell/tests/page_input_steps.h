#pragma once

// A user's input into the fields of the properties panel: an item of a
// combo box's list clicked, a field's text replaced by typing, a field
// entered and left without typing.

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace PageInput {

inline void pick(QComboBox *combo, int row)
{
    combo->showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView *list = combo->view();
    const QRect rect = list->visualRect(list->model()->index(row, combo->modelColumn()));
    ASSERT_FALSE(rect.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCoreApplication::processEvents();
    ASSERT_FALSE(list->isVisible());
}

// The text selected and typed over, then Return; an empty text deletes it.
inline void type(QWidget *field, const QString &text)
{
    auto *box = qobject_cast<QAbstractSpinBox *>(field);
    if (!box)
        box = field->findChild<QAbstractSpinBox *>();
    QWidget *target = box ? static_cast<QWidget *>(box) : field;
    target->setFocus(Qt::MouseFocusReason);
    if (box)
        box->selectAll();
    else if (auto *line = qobject_cast<QLineEdit *>(field))
        line->selectAll();
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
    QTest::keyClicks(target, text);
    QTest::keyClick(target, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// A click into the field and then on elsewhere, without typing.
inline void passThrough(QWidget *field, QWidget *elsewhere)
{
    field->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());
    elsewhere->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    ASSERT_FALSE(field->hasFocus());
}

} // namespace PageInput
