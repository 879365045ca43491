/*
 * Exercises a path field with a browse button, a search field and a toolbar action that opens its
 * content in a popover. Most checks act as a user would, through key clicks, button clicks and a
 * file dialog, and then read the widgets and their signal counts. The browse tests depend on an
 * order: a polling timer has to be started before the browse action is triggered, because the
 * dialog then runs its own event loop and only the timer can answer it.
 */
#include "tarnix_widgets/file_path_widget.h"
#include "tarnix_widgets/popover_widget.h"
#include "tarnix_widgets/popover_widget_action.h"
#include "tarnix_widgets/search_field.h"

#include "widget_test_app.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

void fieldsWriteFile(const QString& path)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

TEST(FilePathWidgetTest, ValidityByMode)
{
    WidgetTestSupport::application();
    QTemporaryDir dir;
    const QString file = dir.filePath("show.wrelt");
    fieldsWriteFile(file);
    struct Case
    {
        int mode;
        QString path;
        bool valid;
    };
    // Mode 0 wants an existing file and mode 1 an existing folder, while mode 2 takes a path that
    // need not exist yet. An empty path is invalid in all three, and in the unknown mode 7 even an
    // existing file is.
    const Case cases[] = {
        {0, file, true},          {0, dir.path(), false},     {0, dir.filePath("missing"), false}, {0, "", false},
        {1, dir.path(), true},    {1, file, false},           {1, "", false},
        {2, dir.filePath("new"), true}, {2, "", false},       {7, file, false},
    };
    // One widget serves all cases, so a result left over from the previous mode or path would show
    // up.
    FilePathWidget widget;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " mode " + std::to_string(c.mode));
        widget.setMode(c.mode);
        widget.setFilePath(c.path);
        EXPECT_EQ(widget.hasValidPath(), c.valid);
    }
}

TEST(FilePathWidgetTest, SignalsPlaceholdersAndTexts)
{
    FilePathWidget widget;
    auto* edit = widget.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    widget.show();
    QSignalSpy spy(&widget, &FilePathWidget::filePathChanged);
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Select a file..."));
    EXPECT_EQ(widget.browseAction()->toolTip(), QStringLiteral("Browse..."));
    EXPECT_TRUE(edit->isClearButtonEnabled());

    widget.setFilePath("/tmp/a");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.last().at(0).toString(), QStringLiteral("/tmp/a"));
    // Setting a path also selects it, so typing straight away would replace it.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("/tmp/a"));
    widget.setFilePath("/tmp/a");
    EXPECT_EQ(spy.count(), 1);

    edit->setFocus();
    // Position 6 is the end of "/tmp/a". Moving there drops the selection, so the keys append. Two
    // keys give two signals, 1 + 2 = 3.
    edit->setCursorPosition(6);
    QTest::keyClicks(edit, "bc");
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(widget.filePath(), QStringLiteral("/tmp/abc"));

    widget.setMode(FilePathWidget::Folder);
    // A change of mode emits the signal although the path stays the same; setting the same mode
    // again does not.
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Select a folder..."));
    widget.setMode(FilePathWidget::Folder);
    EXPECT_EQ(spy.count(), 4);
    widget.setMode(5);
    EXPECT_TRUE(edit->placeholderText().isEmpty());
}

// Accepts the dialog once it is up, after choosing the file.
// Chooses and accepts until the dialog is gone: a folder listing that arrives
// late can undo the choice, and the accept then leaves the dialog open. A dialog
// still open after 50 tries is rejected, so the test fails instead of hanging.
void fieldsAcceptDialog(const std::function<void(QFileDialog*)>& choose, QString* title = nullptr)
{
    // On the heap because this function returns before the dialog opens. The timer deletes itself
    // once the dialog is closed, and whatever choose and title refer to has to live until then.
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    auto busy = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, choose, title, tries, busy] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The timer starts before there is a dialog, so early ticks find nothing and simply wait
        // for the next one.
        if (!dialog || *busy)
            return;
        *busy = true;
        // Read on the first try only, before choose has touched the dialog.
        if (*tries == 0 && title)
            *title = dialog->windowTitle();
        // Counts before comparing, so choose runs at most 50 times and the 51st try rejects.
        if (++*tries > 50) {
            ADD_FAILURE() << "the file dialog did not take the choice";
            dialog->reject();
        } else {
            choose(dialog); // may wait in a nested event loop: busy keeps the timer out
            // Called by name because QFileDialog::accept() is protected.
            QMetaObject::invokeMethod(dialog, "accept");
        }
        *busy = false;
        // The dialog is read after the accept, so it must not be deleted inside that call. If it
        // is still visible, the timer keeps running and tries again.
        if (!dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

TEST(FilePathWidgetTest, BrowsingSetsTheChosenPath)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.wrelt");
    const QString second = dir.filePath("second.wrelt");
    fieldsWriteFile(first);
    fieldsWriteFile(second);
    FilePathWidget widget;
    widget.setDialogTitle("Choose a show");
    widget.setNameFilters({"Shows (*.wrelt)"});
    widget.setFilePath(first);
    QSignalSpy spy(&widget, &FilePathWidget::filePathChanged);

    QString title;
    QString startFolder;
    QStringList startSelection;
    fieldsAcceptDialog(
        [&](QFileDialog* dialog) {
            // This callback can run several times. Only the first run sees the folder and
            // selection the widget gave the dialog, before anything is typed.
            if (startFolder.isEmpty()) {
                startFolder = dialog->directory().absolutePath();
                startSelection = dialog->selectedFiles();
            }
            // Typed, as a user would. The dialog lists its folder on a thread
            // of its own and applies its start selection when the listing
            // arrives, which may come after the typing on a loaded machine:
            // type again until the dialog holds the choice.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    // A selected row takes precedence over the typed name in selectedFiles(), so
                    // selections are cleared in each view first.
                    for (auto* view : dialog->findChildren<QAbstractItemView*>())
                        if (view->selectionModel())
                            view->selectionModel()->clearSelection();
                    // Setting a text that is already there emits no change signal; clearing first
                    // makes the dialog take notice on every attempt.
                    name->clear();
                    name->setText(second);
                    QTest::qWait(20);
                    return dialog->selectedFiles().value(0) == second;
                },
                5000));
        },
        &title);
    // Returns only when the dialog has closed, so the values captured above are filled in by the
    // next line.
    widget.browseAction()->trigger();
    EXPECT_EQ(title, QStringLiteral("Choose a show"));
    EXPECT_EQ(QDir(startFolder), QDir(dir.path()));
    EXPECT_EQ(startSelection.value(0), first);
    EXPECT_EQ(widget.filePath(), second);
    // The spy was made after the first path was set, so the one signal comes from browsing.
    EXPECT_EQ(spy.count(), 1);

    widget.setMode(FilePathWidget::Folder);
    widget.setFilePath(dir.path());
    // Nothing is chosen here: accepting at once returns the folder the dialog started in.
    fieldsAcceptDialog([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    });
    widget.browseAction()->trigger();
    EXPECT_EQ(QDir(widget.filePath()), QDir(dir.path()));
}

TEST(SearchFieldTest, IconMarginAndKeys)
{
    // Lets "tarnix:" paths resolve to the resource root. Set before the field is built so that its
    // icon can be found.
    QDir::setSearchPaths(QStringLiteral("tarnix"), {QStringLiteral(":/")});
    SearchField field;
    field.resize(200, 30);
    field.show();
    EXPECT_EQ(field.placeholderText(), QStringLiteral("Search"));
    ASSERT_FALSE(field.searchIcon().isNull());
    const int frame = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &field);
    // A 16 pixel icon and a frame of 2 would give a left margin of 16 + 2 + 3 = 21, so text starts
    // clear of the icon.
    EXPECT_EQ(field.textMargins().left(), field.searchIcon().width() + frame + 3);

    QSignalSpy up(&field, &SearchField::upPressed);
    QSignalSpy down(&field, &SearchField::downPressed);
    QTest::keyClick(&field, Qt::Key_Up);
    QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Down);
    EXPECT_EQ(up.count(), 1);
    EXPECT_EQ(down.count(), 2);

    // Qt sends ShortcutOverride before it tries shortcuts, and accepting it claims the key for the
    // widget. Key events start out accepted, hence the ignore() first.
    auto overrideClaimed = [&](int key, Qt::KeyboardModifiers modifiers = {}) {
        QKeyEvent event(QEvent::ShortcutOverride, key, modifiers);
        event.ignore();
        QApplication::sendEvent(&field, &event);
        return event.isAccepted();
    };
    field.setText("abc");
    EXPECT_TRUE(overrideClaimed(Qt::Key_Escape));
    EXPECT_FALSE(overrideClaimed(Qt::Key_Z, Qt::ControlModifier)) << "undo is left to the window";
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_TRUE(field.text().isEmpty());
    // With no text left to clear, Escape is no longer claimed and stays free for a shortcut of the
    // window.
    EXPECT_FALSE(overrideClaimed(Qt::Key_Escape));
    EXPECT_TRUE(overrideClaimed(Qt::Key_Up));
    EXPECT_TRUE(overrideClaimed(Qt::Key_A)) << "plain keys are the line edit's";

    // The icon is drawn at the frame width + 3, centred vertically.
    const QImage image = field.grab().toImage();
    const QImage icon = field.searchIcon().toImage();
    const int x0 = frame + 3;
    const int y0 = (field.height() - icon.height()) / 2;
    int darker = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) > 200 && qGray(image.pixel(x0 + x, y0 + y)) < 160)
                ++darker;
    EXPECT_GT(darker, 10);
}

TEST(PopoverWidgetActionTest, ButtonOpensThePopoverWhileTheContentExists)
{
    QWidget window;
    window.resize(400, 300);
    QToolBar toolBar(&window);
    toolBar.setToolButtonStyle(Qt::ToolButtonTextOnly);
    QWidget holder;
    // The content has a parent of its own. The popover takes it over while open and hands it back
    // on closing, as the parent checks below show.
    auto* content = new QLineEdit(&holder);
    PopoverWidgetAction action(content);
    action.setText("Colour");
    toolBar.addAction(&action);
    window.show();
    auto* button = qobject_cast<QToolButton*>(toolBar.widgetForAction(&action));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_TRUE(action.isEnabled());

    button->click();
    EXPECT_TRUE(content->isVisible());
    auto* popover = qobject_cast<PopoverWidget*>(content->parentWidget());
    ASSERT_NE(popover, nullptr);
    // The anchor is the button's rectangle in window coordinates, not in those of the toolbar.
    EXPECT_EQ(popover->anchorRect(), QRect(button->mapTo(&window, QPoint()), button->size()));
    EXPECT_EQ(popover->arrowEdge(), Qt::TopEdge);

    action.setEnabled(false); // closes it
    EXPECT_FALSE(content->isVisible());
    EXPECT_EQ(content->parentWidget(), &holder);
    action.setEnabled(true);

    // The content is deleted behind the action's back. The action has to notice, disable itself
    // and open nothing on the next click.
    delete content;
    EXPECT_FALSE(action.isEnabled());
    button->click();
    EXPECT_EQ(window.findChild<PopoverWidget*>(), nullptr);
}

} // namespace
