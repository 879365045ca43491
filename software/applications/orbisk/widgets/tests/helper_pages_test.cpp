// The standard pages, the progress page, the checkpoint strip, the headers
// and the card widgets: real widgets on the offscreen platform, inside a
// real wizard frame over the main window where the page needs one, every
// model under the model tester; pictures of what a person sees.

#include "orbisk/shell/tests/shown_window_fixture.h"
#include "orbisk/widgets/tests/helper_test_wizard.h"

#include "orbisk/helpers/helper_rich_text_view.h"
#include "orbisk/shell/lazily_loaded_document.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_progress_overlay_widget.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/svg_view.h"
#include "orbisk/widgets/util/helper/helper_progress_page.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "lumek_style/lumek_style.h"
#include "tarnix_core/util/progress_handler.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/file_path_widget.h"
#include "tarnix_widgets/semi_scroll_area.h"
#include "test_x_server.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QFontMetricsF>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QStaticText>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using HelperTest::execWith;

// Pages of the kinds under test, mounted in a frame of their own.
class PagesWizard : public HelperWidget
{
public:
    explicit PagesWizard(QWidget *parent = nullptr) : HelperWidget(nullptr, parent) {}
    // Ids 0 to 2 index the table; any other id gives an empty title instead of reading past its
    // end.
    QString checkpointTitle(HelperPageId id) const override
    {
        static const char *titles[] = {"Choose", "Configure", "Finish up"};
        return id >= 0 && id < 3 ? QLatin1String(titles[id]) : QString();
    }
    // Only the middle page has a description. The strip's expected row height in the menu page
    // test is worked out from this one text.
    QString checkpointDescription(HelperPageId id) const override
    {
        return id == 1 ? QStringLiteral("Settings of the choice") : QString();
    }
    // Goes by number, so pages that are to follow each other need consecutive ids.
    void nextPage(HelperPageId current) override { setCurrentPage(current + 1); }
};

QStandardItemModel *rowsModel(QObject *parent, bool tree)
{
    auto *model = new QStandardItemModel(parent);
    for (const char *text : {"North", "South", "East"}) {
        auto *item = new QStandardItem(QLatin1String(text));
        // The text in this role differs from the display text on purpose. The list and tree test
        // expects "activated South", not "activated data South", which pins that the page reports
        // the row's display data.
        item->setData(QStringLiteral("data ") + QLatin1String(text), Qt::UserRole + 1);
        if (tree)
            item->appendRow(new QStandardItem(QStringLiteral("child")));
        model->appendRow(item);
    }
    // The tester belongs to the same parent as the model and goes on checking it through every
    // later change. In Warning mode it writes a message where Fatal would abort.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Warning, parent);
    return model;
}

class HelperPages : public ShellTest::ShownWindowTest
{
protected:
    void SetUp() override { ShownWindowTest::SetUp(); }
};

// The smallest document a page can show: a fixed title, and a body whose heading "Notes" the
// document page test looks for in the browser.
class Document : public LazilyLoadedDocument
{
public:
    QString title() const override { return QStringLiteral("Release notes"); }
    bool isAvailable() const override { return true; }

protected:
    void load(QTextDocument *document) override { document->setHtml(QStringLiteral("<h1>Notes</h1>")); }
};

} // namespace

// Three cards with their data; changes by data reach the first card of
// equal data only; an unknown value changes nothing; an empty list leaves
// the header and an empty scrolling area. Shown with three checkpoints, the
// second current, and the strip's size by its formula.
TEST_F(HelperPages, MenuPageCardsInAWizardWithCheckpoints)
{
    // The pages are made with new and take the wizard as parent, so they go when it leaves scope.
    PagesWizard wizard;
    auto *menu = new HelperMenuPage(&wizard);
    menu->setTitle(QStringLiteral("What shall we set up?"));
    menu->setButtonMask(HelperButton::Back | HelperButton::Next | HelperButton::Cancel);
    auto *first = new HelperInfoPage(&wizard);
    first->setTitle(QStringLiteral("Welcome"));
    auto *last = new HelperInfoPage(&wizard);
    wizard.addPage(0, first);
    wizard.addPage(1, menu);
    wizard.addPage(2, last);
    // The last value of each entry is the data by which findItem and the setters look a card up
    // and which activated carries. Two cards share 20 so that a lookup has to choose between them.
    menu->setItems({{QStringLiteral("Controller"), QStringLiteral("Assign a controller"), 1, 10},
                    {QStringLiteral("Station"), QString(), 0, 20},
                    {QStringLiteral("Other station"), QString(), 0, 20}});
    QSignalSpy activated(menu, &HelperMenuPage::activated);
    wizard.setCheckpoints({0, 1, 2});
    execWith(wizard, [&] {
        EXPECT_TRUE(wizard.setCurrentPage(1));
        QCoreApplication::processEvents();
        ASSERT_EQ(menu->itemCount(), 3);
        CardButton *controller = menu->findItem(10);
        CardButton *station = menu->findItem(20);
        ASSERT_NE(controller, nullptr);
        // The subtitle flag follows the text: "Assign a controller" sets it here, the station
        // gains it with "Its panel" below, and an emptied description takes it away again.
        EXPECT_EQ(controller->cardStyle.flags, quint32(CardStyle::ShowSubtitle | CardStyle::ShowChevron));
        EXPECT_EQ(station->text(), QStringLiteral("Station")) << "equal data: the first card";
        EXPECT_EQ(menu->focusProxy(), controller);
        EXPECT_EQ(menu->findItem(99), nullptr);
        QTest::mouseClick(station, Qt::LeftButton);
        ASSERT_EQ(activated.count(), 1);
        EXPECT_EQ(activated.at(0).at(0), QVariant(20));

        menu->setItem(20, QStringLiteral("Touch station"), QStringLiteral("Its panel"));
        EXPECT_EQ(station->text(), QStringLiteral("Touch station"));
        EXPECT_TRUE(station->cardStyle.flags & CardStyle::ShowSubtitle);
        // Fetched by its place in the layout, as findItem(20) stops at the first of the two cards.
        // Items 0 to 2 are the cards and the closing stretch comes after them.
        auto *other = qobject_cast<CardButton *>(menu->scrollArea()->widget()->layout()->itemAt(2)->widget());
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->text(), QStringLiteral("Other station"))
            << "the second card of equal data is untouched";
        menu->setItemDescription(10, QString());
        EXPECT_FALSE(controller->cardStyle.flags & CardStyle::ShowSubtitle);
        menu->setItemDescription(10, QStringLiteral("Assign a controller"));
        menu->setItemEnabled(20, false);
        EXPECT_FALSE(station->isEnabled());
        // Data that no card has: the call must simply do nothing.
        menu->setItemText(99, QStringLiteral("nobody"));

        // The strip: three rows, the second current; its size by the formula.
        HelperCheckpointWidget *strip = wizard.checkpointWidget();
        EXPECT_TRUE(strip->isVisible());
        // The three states joined into one string: with page 1 current, the passed step has 0, the
        // current one 1 and the one to come 2.
        EXPECT_EQ(QString::number(wizard.checkpoints()[0].state) +
                      QString::number(wizard.checkpoints()[1].state) +
                      QString::number(wizard.checkpoints()[2].state),
                  QStringLiteral("012"));
        const QFontMetricsF titles(strip->titleFont());
        // Only "Finish up" is measured, so it has to be the widest of the three titles once a
        // title exceeds the minimum of 100 scaled pixels. Change the titles in PagesWizard and
        // this line must follow.
        const double column = std::max(dpiScaled(100), titles.horizontalAdvance(QStringLiteral("Finish up")));
        QStaticText description(QStringLiteral("Settings of the choice"));
        // Width and font both decide where the text wraps, so they are set before the size is
        // read, as a measure without them would miss a second line.
        description.setTextWidth(column);
        description.prepare(QTransform(), strip->descriptionFont());
        // A row keeps room for at least one line of description, even where the text is shorter or
        // empty.
        const double descriptionHeight =
            std::max(QFontMetricsF(strip->descriptionFont()).height(), description.size().height());
        // All rows share the height needed by the tallest description, so the two steps without
        // one are as tall as the middle step, and the strip below counts 3 * row.
        const double row = descriptionHeight + titles.height() + 2 * (dpiScaled(4) + dpiScaled(4));
        EXPECT_NEAR(strip->rowHeight(), row, 0.01);
        // Without scaling and with the minimum column this is 100 + 8 + 24 + 5 + 4 = 141. The
        // height is likewise 18.5 plus half a title line plus the three rows.
        const double width = column + 2 * dpiScaled(4) + 2 * dpiScaled(12) + dpiScaled(5) + dpiScaled(4);
        const double height =
            dpiScaled(4) + dpiScaled(4) + titles.height() / 2 + dpiScaled(6.5) + dpiScaled(4) + 3 * row;
        // The sums are cut to whole pixels, not rounded, and compared exactly, so a changed margin
        // in the strip shows up here.
        EXPECT_EQ(strip->sizeHint(), QSize(int(width), int(height)));
        EXPECT_EQ(strip->minimumSizeHint(), strip->sizeHint());
        EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("helper_menu_page_with_checkpoints.png")));

        menu->setItems({});
        EXPECT_EQ(menu->itemCount(), 0);
        EXPECT_EQ(menu->scrollArea()->widget()->layout()->count(), 1) << "only the closing stretch";
        EXPECT_EQ(menu->focusProxy(), nullptr);
        wizard.reject();
    });
}

// A click on a row emits clicked, then activated with the row's data; a
// click below the rows emits neither; a replaced model's selection model is
// deleted; insertWidget's four places; the tree's own settings.
TEST_F(HelperPages, ListAndTreePagesClickedBeforeActivated)
{
    PagesWizard wizard;
    auto *list = new HelperListPage(&wizard);
    auto *tree = new HelperTreePage(&wizard);
    wizard.addPage(0, list);
    wizard.addPage(1, tree);
    EXPECT_EQ(tree->view()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(tree->view()->isHeaderHidden());
    EXPECT_EQ(list->view()->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(list->focusProxy(), list->view());

    // Created without a parent; insertWidget puts them into the page's layout, which gives them
    // one.
    QWidget *above = new QWidget, *between = new QWidget, *after = new QWidget, *end = new QWidget;
    // The numbers name places, not layout indices: 0 is above the header, 1 between header and
    // view, 2 after the view, 3 the end. The end is filled first to show that the result doesn't
    // depend on the order of the calls.
    list->insertWidget(3, end);
    list->insertWidget(0, above);
    list->insertWidget(1, between);
    list->insertWidget(2, after);
    // 7 names no place, so the widget must stay out of the layout. It has the list as parent and
    // is therefore still deleted with it.
    list->insertWidget(7, new QWidget(list));
    QLayout *layout = list->layout();
    // Anything in the layout that isn't one of the known widgets becomes "?", so the joined string
    // also shows that the widget for place 7 was not added.
    QStringList order;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *w = layout->itemAt(i)->widget();
        order << (w == above            ? "above"
                  : w == between        ? "between"
                  : w == after          ? "after"
                  : w == end            ? "end"
                  : w == list->view()   ? "view"
                  : w == list->header() ? "header"
                                        : "?");
    }
    EXPECT_EQ(order.join(' ').toStdString(), "above header between view after end");

    for (HelperItemViewPage *page :
         {static_cast<HelperItemViewPage *>(list), static_cast<HelperItemViewPage *>(tree)}) {
        const bool isTree = page == tree;
        SCOPED_TRACE(isTree ? "tree" : "list");
        QStandardItemModel *first = rowsModel(page, isTree);
        page->setModel(first);
        QAbstractItemView *view = isTree ? static_cast<QAbstractItemView *>(tree->view()) : list->view();
        // QAbstractItemView leaves a replaced selection model alive, so the page has to delete it.
        // No event loop turns between setModel and the check, so a deferred delete would not pass.
        QPointer<QItemSelectionModel> oldSelection = view->selectionModel();
        page->setModel(rowsModel(page, isTree));
        EXPECT_FALSE(oldSelection) << "the replaced model's selection model is deleted";
        QStringList log;
        QObject::connect(page, &HelperItemViewPage::clicked, page,
                         [&](const QModelIndex &i) { log << "clicked " + i.data().toString(); });
        QObject::connect(page, &HelperItemViewPage::activated, page,
                         [&](const QVariant &d) { log << "activated " + d.toString(); });
        QSignalSpy selection(page, &HelperItemViewPage::selectionChanged);
        execWith(wizard, [&] {
            // The list is page 0 and is shown from the start; the tree has to be made current
            // first, so that it is laid out before visualRect is asked for the row.
            if (isTree)
                wizard.setCurrentPage(1);
            QCoreApplication::processEvents();
            const QRect south = view->visualRect(view->model()->index(1, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, south.center());
            // Three rows end well above the bottom of the viewport, so this point lies on no index
            // and must add nothing to the log.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(5, view->viewport()->height() - 3));
            // Selecting through the selection model works even under NoSelection. The signal is
            // expected exactly once, so neither of the clicks before may have changed the
            // selection.
            view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select);
            wizard.reject();
        });
        // The order in the string matters as much as the content: clicked comes before activated,
        // and each comes once.
        EXPECT_EQ(log.join('|').toStdString(), "clicked South|activated South");
        ASSERT_EQ(selection.count(), 1);
        EXPECT_EQ(selection.at(0).at(0).value<QModelIndexList>().size(), 1);
    }
}

// Complete by the path widget's validity in each mode, re-evaluated as the
// path changes; the document page takes its title and document.
TEST_F(HelperPages, FileBrowserValidityByModeAndTheDocumentPage)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("show.kmproj"));
    QFile made(file);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    // This path is only named and never created, which separates "may be a new file" from "must
    // exist" in the cases below.
    const QString fresh = folder.filePath(QStringLiteral("new name.kmproj"));

    PagesWizard wizard;
    auto *browser = new HelperFileBrowserPage(&wizard);
    wizard.addPage(0, browser);
    QSignalSpy validity(browser, &HelperPage::validityChanged);
    // Mode 0 accepts an existing file, but neither a folder nor a missing path. Mode 1 accepts the
    // folder and not the file. Mode 2 accepts a name that doesn't exist yet and refuses an empty
    // path.
    const struct
    {
        int mode;
        QString path;
        bool complete;
    } cases[] = {{0, file, true},  {0, folder.path(), false}, {0, fresh, false},    {1, folder.path(), true},
                 {1, file, false}, {2, fresh, true},          {2, QString(), false}};
    for (const auto &c : cases) {
        // One page serves all the cases, so mode and path are both set before completeness is
        // read; in between, the new mode is paired with the path of the case before.
        browser->setMode(c.mode);
        browser->setFilePath(c.path);
        EXPECT_EQ(browser->isComplete(), c.complete) << c.mode << " " << c.path.toStdString();
    }
    // Deliberately no exact count: setting the mode and setting the path can each change the
    // validity.
    EXPECT_GT(validity.count(), 0);
    EXPECT_EQ(browser->focusProxy(), browser->pathWidget());
    browser->setDefaultPath(folder.path());
    EXPECT_EQ(browser->pathWidget()->defaultPath(), folder.path());

    Document document;
    auto *page = new HelperDocumentPage(&wizard, &document);
    wizard.addPage(1, page);
    execWith(wizard, [&] {
        // Page 0 is still current here, so the title has to arrive before the document page is
        // first entered.
        EXPECT_EQ(page->header()->title(), QStringLiteral("Release notes")) << "set at polish";
        EXPECT_TRUE(wizard.setCurrentPage(1));
        // The browser shows the document's own QTextDocument, not a copy, so what load writes into
        // it is what the person reads.
        EXPECT_EQ(page->view()->textBrowser()->document(), document.document());
        EXPECT_TRUE(page->view()->textBrowser()->toPlainText().contains(QStringLiteral("Notes")));
        EXPECT_EQ(page->view()->textBrowser()->frameShape(), QFrame::NoFrame);
        wizard.reject();
    });
}

// The task starts through the event queue after the page shows and
// reports into the bar and header; Back raises the flag, and the task that
// stops on it ends without complete; entering again clears the flag and
// starts at 0; an empty task completes at once.
TEST_F(HelperPages, ProgressPageRunsItsTaskAndEveryLeaveCancelsIt)
{
    PagesWizard wizard;
    auto *before = new HelperInfoPage(&wizard);
    before->setButtonMask(HelperButton::Next | HelperButton::Cancel);
    auto *progress = new HelperProgressPage(&wizard);
    progress->setButtonMask(HelperButton::Back | HelperButton::Cancel);
    wizard.addPage(0, before);
    wizard.addPage(1, progress);
    QSignalSpy complete(progress, &AbstractHelperProgressPage::complete);
    int runs = 0;
    bool sawFlagClear = false;
    bool pictured = false;
    // The task blocks the thread that draws the page, so the bar and a button click get their turn
    // only where the task lets events run, in processEvents and qWait.
    progress->setTask([&](ProgressHandler &handler) {
        ++runs;
        sawFlagClear = !handler.isCancelled();
        handler.setText(QStringLiteral("Downloading"));
        handler.setDetailText(QStringLiteral("Project file"));
        handler.beginStage(10);
        // A stage of 10 advanced by 4 gives the bar value 4 of maximum 10, the 40 in the picture's
        // name.
        handler.advance(4);
        QCoreApplication::processEvents();
        // Only the first run takes the picture and queues the click on Back; the second is ended
        // by the rejecting timer instead.
        if (!pictured) {
            pictured = true;
            EXPECT_EQ(progress->progressBar()->value(), 4);
            EXPECT_EQ(progress->progressBar()->maximum(), 10);
            EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("helper_progress_page_40.png")));
            // Queued because the task is still running: the click is delivered inside the qWait
            // below, where leaving the page raises the flag that ends the loop.
            QTimer::singleShot(0, &wizard, [&] {
                QTest::mouseClick(wizard.findChild<QPushButton *>(QStringLiteral("backButton")),
                                  Qt::LeftButton);
            });
        }
        // The bound of 500 turns of 5 ms, about 2.5 seconds, makes a run without cancellation end
        // and fail the checks rather than hang.
        for (int i = 0; i < 500 && !handler.isCancelled(); ++i)
            QTest::qWait(5);
    });
    execWith(wizard, [&] {
        EXPECT_TRUE(wizard.setCurrentPage(1));
        EXPECT_EQ(runs, 0) << "queued, not run in enter";
        EXPECT_EQ(progress->progressBar()->value(), 0);
        // The task runs nested in this wait, which therefore returns only after the task has,
        // however long the picture takes.
        QTest::qWait(50);
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(progress->isCancelled()) << "Back raised the flag";
        EXPECT_EQ(complete.count(), 0);
        EXPECT_EQ(wizard.currentPage(), before);
        EXPECT_EQ(progress->header()->title(), QStringLiteral("Downloading"));

        // Started before the page is entered, so that it fires while the second run is waiting;
        // this leave comes from Cancel's path, not from Back.
        QTimer::singleShot(20, &wizard, [&] { wizard.reject(); });
        EXPECT_TRUE(wizard.setCurrentPage(1));
        QTest::qWait(100);
        EXPECT_EQ(runs, 2);
        // Written anew by each run, so the value here is the second run's: entering the page had
        // lowered the flag that Back raised.
        EXPECT_TRUE(sawFlagClear);
        EXPECT_EQ(complete.count(), 0) << "Cancel stopped it too";
    });

    PagesWizard second;
    auto *empty = new HelperProgressPage(&second);
    second.addPage(0, empty);
    QSignalSpy done(empty, &AbstractHelperProgressPage::complete);
    // No task is set. Completion still goes through the event queue, hence 0 at first and 1 after
    // the wait.
    execWith(second, [&] {
        EXPECT_EQ(done.count(), 0);
        QTest::qWait(20);
        EXPECT_EQ(done.count(), 1);
        second.reject();
    });
}

// A page left before its queued task began (an answer that came at once
// moved the wizard on) does not run that task as if it were still shown:
// the task sees its cancellation from the start and nothing completes. A
// waiting task would otherwise wait for good. Of two entries before the
// queue ran, only the latter's task runs.
TEST_F(HelperPages, ProgressPageLeftBeforeItsTaskBeganRunsNothingUnseen)
{
    PagesWizard wizard;
    auto *before = new HelperInfoPage(&wizard);
    auto *progress = new HelperProgressPage(&wizard);
    wizard.addPage(0, before);
    wizard.addPage(1, progress);
    QSignalSpy complete(progress, &AbstractHelperProgressPage::complete);
    // One entry for each run with the flag as the task first saw it, so the length counts the runs
    // and an empty vector means that none took place.
    std::vector<bool> cancelledAtStart;
    bool leaveOnceWaiting = false;
    progress->setTask([&](ProgressHandler &handler) {
        cancelledAtStart.push_back(handler.isCancelled());
        // Turned on only for the second half, where the task starts uncancelled and needs a leave
        // to end it. In the first half nothing would come to its aid.
        if (leaveOnceWaiting)
            QTimer::singleShot(0, &wizard, [&] { wizard.setCurrentPage(0); });
        // A stand-in for a wait that only a leave ends; the bound only ends a failing run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return handler.isCancelled(); }, 20000)) << "never cancelled";
    });
    // The tasks queued by the entries so far, run to their end.
    const auto runQueuedTasks = [progress] { QCoreApplication::sendPostedEvents(progress, QEvent::MetaCall); };
    execWith(wizard, [&] {
        EXPECT_TRUE(wizard.setCurrentPage(1));
        EXPECT_TRUE(wizard.setCurrentPage(0)) << "left in the same turn of the event loop";
        // Delivers just the queued calls to the progress page, at a moment the test chooses. A
        // plain wait would leave it to timing whether the task starts before or after the page is
        // left.
        runQueuedTasks();
        // Two outcomes are right: the task is not run at all, or it runs and finds itself
        // cancelled from the start.
        EXPECT_TRUE(cancelledAtStart.empty() || cancelledAtStart.front()) << "ran as if still shown";
        EXPECT_EQ(complete.count(), 0);
        EXPECT_EQ(wizard.currentPage(), before);

        cancelledAtStart.clear();
        EXPECT_TRUE(wizard.setCurrentPage(1));
        EXPECT_TRUE(wizard.setCurrentPage(0));
        // Enter, leave, enter: two starts may now be queued while the page is shown. A single
        // false in the vector means one run, begun uncancelled.
        EXPECT_TRUE(wizard.setCurrentPage(1));
        leaveOnceWaiting = true;
        runQueuedTasks();
        EXPECT_EQ(cancelledAtStart, std::vector<bool>{false}) << "the latest entry's task, once";
        EXPECT_EQ(complete.count(), 0) << "cancelled by the leave";
        wizard.reject();
    });
}

// The strip's look: a passed step joined to the next in the link colour;
// between two checkpoints the line changes colour half-way and carries a
// dot; a long title widens the strip; a wrapped description makes every
// row taller; below the last row the hover clears and a click emits nothing.
TEST_F(HelperPages, CheckpointStripDrawsAndMeasuresItsSteps)
{
    // Id, state, title, description: two steps are passed and the third is still to come. The
    // strip reads this vector itself, so it must outlive the strip, and later edits count after
    // the next prepareTexts.
    std::vector<HelperCheckpoint> entries{{0, 0, QStringLiteral("One"), QString()},
                                          {1, 0, QStringLiteral("Two"), QString()},
                                          {2, 2, QStringLiteral("Three"), QString()}};
    HelperCheckpointWidget strip(entries);
    // Measures the texts, so it comes before any size is asked for and again after an entry has
    // changed.
    strip.prepareTexts();
    strip.resize(strip.sizeHint());
    const QImage image = strip.grab().toImage();
    const double row = strip.rowHeight();
    // The middle of the vertical line: half its width of 5 after a margin of 12, which is 14.5
    // without scaling. centre0 is the middle of the first title, and the samples below go down
    // from there in rows.
    const double x = dpiScaled(5) / 2 + dpiScaled(12);
    const double centre0 = dpiScaled(8) + QFontMetricsF(strip.titleFont()).height() / 2;
    const QColor link = strip.palette().color(QPalette::Active, QPalette::Link);
    const QColor alternate = strip.palette().color(QPalette::AlternateBase);
    const auto at = [&](double y) { return image.pixelColor(int(x), int(y)); };
    EXPECT_EQ(at(centre0 + row * 0.5), link) << "the passed step's line";
    EXPECT_EQ(at(centre0 + row * 1.25), link) << "upper half after the last reached step";
    // Step two sits at 1.0 and step three at 2.0, so the colour changes at 1.5. The samples at
    // 1.25 and 1.85 keep clear of the dot drawn there.
    EXPECT_EQ(at(centre0 + row * 1.85), alternate) << "lower half";
    EXPECT_EQ(at(centre0 + row * 1.5), link) << "the dot";
    EXPECT_TRUE(image.save(ShellTest::shotPath("helper_checkpoint_strip.png")));

    const QSize narrow = strip.sizeHint();
    entries[0].title = QStringLiteral("A rather long title for the first step of all");
    entries[1].description =
        QStringLiteral("A description long enough that it wraps at the column width of the strip");
    strip.prepareTexts();
    EXPECT_GT(strip.sizeHint().width(), narrow.width());
    EXPECT_GT(strip.rowHeight(), row) << "every row grows with the tallest description";

    std::vector<HelperPageId> clicked;
    QObject::connect(&strip, &HelperCheckpointWidget::checkpointClicked,
                     [&](HelperPageId id) { clicked.push_back(id); });
    strip.resize(strip.sizeHint());
    // One and a half rows down falls in the second row, whose id is 1; the 3.2 rows used further
    // on lie past the third.
    QMouseEvent inside(QEvent::MouseMove, QPointF(10, strip.rowHeight() * 1.5), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(&strip, &inside);
    EXPECT_EQ(strip.hover(), std::optional<HelperPageId>(1));
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(10, int(strip.rowHeight() * 1.5)));
    QMouseEvent below(QEvent::MouseMove, QPointF(10, strip.rowHeight() * 3.2), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&strip, &below);
    EXPECT_FALSE(strip.hover());
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(10, int(strip.rowHeight() * 3.2)));
    EXPECT_EQ(clicked, std::vector<HelperPageId>{1});

    // With no rows only the fixed part of the height is left: the same sum as in the menu page
    // test without its 3 * row.
    std::vector<HelperCheckpoint> none;
    HelperCheckpointWidget emptyStrip(none);
    emptyStrip.prepareTexts();
    EXPECT_EQ(emptyStrip.sizeHint().height(),
              int(dpiScaled(8) + QFontMetricsF(emptyStrip.titleFont()).height() / 2 + dpiScaled(6.5) +
                  dpiScaled(4)));
}

// The header's flags decide visibility only at its calls; the lines are
// centred and word-wrapped in the style's fonts; the spacer and the bar.
TEST(HelperHeaders, FlagsHideEmptyLinesAndTheLinesAreCentred)
{
    LumekHeaderLabel header;
    header.setTitle(QStringLiteral("Title"));
    // isHidden is asked because the header isn't shown yet; isVisible would be false for both
    // lines whatever the flags say.
    EXPECT_FALSE(header.subtitleLabel()->isHidden()) << "no flags: both lines, empty or not";
    header.setFlags(LumekHeaderLabel::HideEmptySubtitle, true);
    EXPECT_TRUE(header.subtitleLabel()->isHidden());
    EXPECT_FALSE(header.titleLabel()->isHidden());
    header.show();
    header.resize(300, header.sizeHint().height());
    EXPECT_TRUE(header.grab().save(ShellTest::shotPath("helper_header_empty_subtitle.png")));
    header.setSubtitle(QStringLiteral("Subtitle"));
    EXPECT_FALSE(header.subtitleLabel()->isHidden());
    header.setSubtitle(QString());
    EXPECT_TRUE(header.subtitleLabel()->isHidden());
    header.setTitle(QString());
    header.setFlags(LumekHeaderLabel::HideEmptyTitle, true);
    EXPECT_TRUE(header.titleLabel()->isHidden());
    header.setFlags(LumekHeaderLabel::HideEmptyTitle, false);
    EXPECT_FALSE(header.titleLabel()->isHidden()) << "clearing the flag shows the empty title again";
    // Setting and clearing one flag must leave the other as it was.
    EXPECT_EQ(header.flags(), quint32(LumekHeaderLabel::HideEmptySubtitle));
    EXPECT_EQ(header.titleLabel()->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_TRUE(header.subtitleLabel()->wordWrap());
    // The labels are cast to QLabel so that both pairs have one type and fit the list.
    for (const auto &line :
         {std::make_pair(static_cast<QLabel *>(header.titleLabel()), LumekStyle::titleFont()),
          std::make_pair(static_cast<QLabel *>(header.subtitleLabel()), LumekStyle::bodyFont())}) {
        EXPECT_EQ(line.first->font().pointSizeF(), line.second.pointSizeF());
        EXPECT_EQ(line.first->font().weight(), line.second.weight());
    }

    // The spacer goes into no layout here, so the test owns it and has to delete it.
    std::unique_ptr<QSpacerItem> spacer(createScaledSpacer());
    EXPECT_EQ(spacer->sizeHint(), QSize(0, int(dpiScaled(10))));
    EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    LumekProgressBar bar;
    EXPECT_EQ(bar.minimumSizeHint(), bar.sizeHint());
}

// The size hint follows the title's width; a label card looks the same
// under the mouse as without it.
TEST(HelperCards, SizeFollowsTheTitleAndALabelShowsNoHover)
{
    CardButton button;
    button.setText(QStringLiteral("Short"));
    const QSize short_ = button.sizeHint();
    button.setText(QStringLiteral("A much longer title for the same card"));
    EXPECT_GT(button.sizeHint().width(), short_.width());
    EXPECT_EQ(button.sizeHint().height(), short_.height());
    EXPECT_EQ(button.sizeHint().height(), int(dpiScaled(70))) << "a standard row";

    CardLabel label;
    label.setText(QStringLiteral("Label card"));
    // At least 200 wide, so that there is a card surface on which a hover effect would show.
    label.resize(label.sizeHint().expandedTo(QSize(200, 0)));
    label.show();
    const QImage plain = label.grab().toImage();
    // No pointer is involved, so both signs of a hover are given by hand: the attribute, which a
    // paint method may read, and the enter event, which a handler may react to.
    label.setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.grab().toImage(), plain);
}

// At device pixel ratio 2 the pixmap has twice the pixels each way and the
// drawing keeps its logical size. The case runs in a child made at scale 2.
TEST(HelperSvgView, ATwiceWideImageAtDevicePixelRatioTwo)
{
    const char *marker = "TIRNEL_SVG_VIEW_SCALE_CHILD";
    // Without the variable this is the parent, which starts the same program again and judges its
    // output. Qt reads QT_SCALE_FACTOR when the application object is made, so a running process
    // can't switch to scale 2.
    if (qEnvironmentVariableIsEmpty(marker)) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(marker), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        WidgetTestSupport::TiedProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter repeats this test's suite and name and must change along with them. A filter
        // that matches nothing still exits with 0, which is why the output is also searched for
        // one passed test.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=HelperSvgView.ATwiceWideImageAtDevicePixelRatioTwo")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    QTemporaryDir folder;
    QFile svg(folder.filePath(QStringLiteral("wide.svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><rect width="200" height="100" fill="#ff0000"/></svg>)");
    svg.close();
    SvgView view;
    // The picture is twice as wide as the square view, so it is fitted to 100 by 50 logical
    // pixels, which is 200 by 100 device pixels at scale 2.
    view.resize(100, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(view.devicePixelRatioF(), 2.0);
    view.setFile(svg.fileName());
    // The pixmap is read straight afterwards, so whatever setFile has posted must be delivered
    // first.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.pixmap().size(), QSize(200, 100));
    EXPECT_EQ(view.pixmap().devicePixelRatio(), 2.0);
    const QImage shot = view.grab().toImage();
    // In device pixels the red band is 100 high and centred in 200, so it covers rows 50 to 149:
    // row 40 is above it, 60 and 100 are inside, 160 is below.
    EXPECT_EQ(shot.size(), QSize(200, 200));
    EXPECT_EQ(shot.pixelColor(100, 100), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(100, 40), QColor(Qt::red)) << "above: a quarter of the logical height";
    EXPECT_EQ(shot.pixelColor(100, 60), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(100, 160), QColor(Qt::red));
}
