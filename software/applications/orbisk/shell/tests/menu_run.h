#pragma once

// Runs code that opens a popup menu with the real QMenu::exec, reads the
// menu while it is open and picks one of its entries.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace ShellTest {

// A menu entry as "text", "-" for a separator, "(off)" when disabled and
// "[...]" around a submenu's entries.
inline QString describe(const QMenu *menu)
{
    QStringList entries;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            entries << QStringLiteral("-");
            continue;
        }
        QString entry = action->text();
        if (!action->isEnabled())
            entry += QStringLiteral("(off)");
        if (action->menu())
            entry += QStringLiteral("[") + describe(action->menu()) + QStringLiteral("]");
        entries << entry;
    }
    return entries.join(QLatin1Char('|'));
}

// The entry of that text in the menu or, depth first, in its submenus.
inline QAction *findEntry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->text() == text)
            return action;
        if (action->menu())
            if (QAction *inner = findEntry(action->menu(), text))
                return inner;
    }
    return nullptr;
}

// Runs open() while a timer waits for its popup menu, records it, runs
// during() on it and then triggers the entry of that text, in the menu or
// one of its submenus (or only closes it).
// Returns the menu's description, empty when none opened.
struct MenuRun
{
    QString seen;
    std::function<void(QMenu *)> during;

    QString run(const std::function<void()> &open, const QString &pick = QString())
    {
        seen.clear();
        int polls = 400;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                if (--polls == 0)
                    timer.stop();
                return;
            }
            timer.stop();
            seen = describe(menu);
            if (during)
                during(menu);
            QAction *chosen = pick.isEmpty() ? nullptr : findEntry(menu, pick);
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        timer.start(5);
        open();
        timer.stop();
        return seen;
    }
};

} // namespace ShellTest
