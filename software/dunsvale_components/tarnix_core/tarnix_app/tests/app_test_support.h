#pragma once

#include "../../tests/settings_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

namespace AppTestSupport {

// Points the documents folder and the settings store at private folders;
// QStandardPaths and QSettings read them from the environment.
inline QString documentsFolder()
{
    static const QString folder = [] {
        const QString home = TestSupport::settingsConfigHome();
        const QString documents = home + QStringLiteral("/Documents");
        TestSupport::writeFile(home + QStringLiteral("/user-dirs.dirs"),
                               "XDG_DOCUMENTS_DIR=\"" + documents.toLocal8Bit() + "\"\n");
        return documents;
    }();
    return folder;
}

// What a step saw of a modal widget, for the test to check afterwards.
struct SeenDialog
{
    QString title;
    QString text;
    QString informative;
    QStringList buttons;
    QString directory;
    QStringList nameFilters;
    QString selectedFile;
};

inline SeenDialog describeModal(QWidget *widget)
{
    SeenDialog seen;
    seen.title = widget->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(widget)) {
        seen.text = box->text();
        seen.informative = box->informativeText();
        for (QAbstractButton *button : box->buttons())
            seen.buttons << button->text().remove(QLatin1Char('&'));
    }
    if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
        seen.directory = dialog->directory().absolutePath();
        seen.nameFilters = dialog->nameFilters();
        const QStringList selected = dialog->selectedFiles();
        seen.selectedFile = selected.isEmpty() ? QString() : selected.first();
    }
    return seen;
}

inline bool clickButton(QWidget *widget, const QString &text)
{
    auto *box = qobject_cast<QMessageBox *>(widget);
    if (!box)
        return false;
    for (QAbstractButton *button : box->buttons()) {
        if (button->text().remove(QLatin1Char('&')) == text) {
            button->click();
            return true;
        }
    }
    return false;
}

// Answers the modal widgets that open one after another, each with the next
// step, from a timer; gives up after a bounded number of polls.
class ModalScript : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    explicit ModalScript(int timeoutMs = 10000)
    {
        m_pollsLeft = timeoutMs / 5;
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(5);
    }

    ModalScript &then(Step step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    // Records the widget, then clicks the button with that text.
    ModalScript &click(const QString &text)
    {
        return then([this, text](QWidget *widget) {
            seen.push_back(describeModal(widget));
            if (!clickButton(widget, text))
                missed.append(text);
        });
    }
    // Picks a file in a file dialog, or cancels it with an empty path.
    ModalScript &pick(const QString &path)
    {
        return then([this, path](QWidget *widget) {
            seen.push_back(describeModal(widget));
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (!dialog) {
                missed.append(QStringLiteral("file dialog"));
                widget->close();
                return;
            }
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        });
    }

    bool finished() const { return m_steps.empty(); }

    std::vector<SeenDialog> seen;
    QStringList missed;

private:
    void poll()
    {
        if (m_steps.empty() || --m_pollsLeft <= 0) {
            m_timer.stop();
            return;
        }
        QWidget *widget = QApplication::activeModalWidget();
        if (!widget || widget == m_last || !widget->isVisible())
            return;
        m_last = widget;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(widget);
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    QPointer<QWidget> m_last;
    int m_pollsLeft = 0;
};

// Saves the open project as a new file at `path` (the file dialog answered
// with it), closes it and opens that file again.
template <typename App> bool saveCloseAndReopen(App &app, const QString &path)
{
    {
        ModalScript script;
        script.pick(path);
        if (!app.saveProject() || !script.finished())
            return false;
    }
    return app.closeProject() && app.openProjectFile(path);
}

} // namespace AppTestSupport

namespace AppTestSupport {

// The one application object of the test executable, made on first use
// after the folders above are in place.
QApplication &application();

} // namespace AppTestSupport
