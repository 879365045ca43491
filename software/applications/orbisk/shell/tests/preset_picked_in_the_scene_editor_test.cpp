// The effect picker of the main window's properties panel while a timeline
// scene is open in the scene editor: a template picked by mouse in its
// popup becomes the selected elements' preset, once per pick, with undo and
// redo, and stays so through Commit, saving and opening the file again.

#include "media_on_pixels_fixture.h"
#include "preset_page_in_the_window.h"
#include "real_x_drag.h"

#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/presets/preset_template_editor_widget.h"
#include "orbisk/widgets/presets/preset_template_library_widget.h"
#include "orbisk/widgets/scene/scene_editor_properties_widget.h"
#include "orbisk/widgets/timeline/timeline_element_painter_widget.h"

#include "lx_gui/presets/preset_library_models.h"

#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace editing_while_simulated {

// A list whose rows all fit shows them all without a scroll bar; one with
// more rows than fit scrolls until its last row shows whole.
static void expectRowsReachable(QListView *list)
{
    // Both cases are told apart by adding up the row heights and comparing the sum with the
    // viewport's height. A failed ASSERT here ends this helper but not the test that called it.
    QAbstractItemModel *model = list->model();
    ASSERT_TRUE(model);
    const int rows = model->rowCount(list->rootIndex());
    ASSERT_GT(rows, 0);
    QScrollBar *bar = list->verticalScrollBar();
    // visualRect gives viewport coordinates, which move with the scrolling. The list has to stand
    // at its top first, or the check that row 0 starts at 0 would depend on where an earlier use
    // left the bar.
    bar->setValue(0);
    QCoreApplication::processEvents();
    int total = 0;
    for (int row = 0; row < rows; ++row)
        total += list->visualRect(model->index(row, 0, list->rootIndex())).height();
    EXPECT_EQ(list->visualRect(model->index(0, 0, list->rootIndex())).top(), 0)
        << "the first row shows at the top";
    // Equal heights count as fitting: ten rows of 24 pixels make 240, so a viewport of 240 must
    // have no scroll range at all, while one of 239 must scroll.
    if (total <= list->viewport()->height()) {
        EXPECT_EQ(bar->maximum(), 0) << total << " of " << list->viewport()->height();
        EXPECT_FALSE(bar->isVisible());
        // The whole rectangle has to lie inside the viewport, so a row cut off at the side fails
        // as well as one cut off below.
        for (int row = 0; row < rows; ++row)
            EXPECT_TRUE(
                list->viewport()->rect().contains(list->visualRect(model->index(row, 0, list->rootIndex()))))
                << "row " << row;
    } else {
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_TRUE(bar->isVisible());
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            list->viewport()->rect().contains(list->visualRect(model->index(rows - 1, 0, list->rootIndex()))))
            << "the last row shows whole once scrolled to the end";
        // Back to the top, so that what the caller does next with the list, such as taking a
        // picture of it, starts from the first row.
        bar->setValue(0);
    }
}

// Adds to the shown properties page its effect picker and the index of the preset that the two
// elements start with. The tests compare what the picker shows with what the timeline stores, so a
// picker that changes without an edit, or an edit the picker misses, is noticed.
class PresetPickedInTheSceneEditor : public PresetPageInTheWindow
{
protected:
    void SetUp() override
    {
        PresetPageInTheWindow::SetUp();
        picker = page->presetEditor()->libraryWidget();
        // The index is looked up in the running library instead of being written down as a number.
        // 0xFFFF stands for a preset that was not found, and no test could tell its picks apart
        // from there, so the set-up stops.
        white = engine()->presetLibrary()->indexOf(SingleColourPreset);
        ASSERT_NE(white, 0xFFFF);
    }

    quint16 templateOf(quint32 element) const
    {
        // Read from the archive anew on each call, so the answer follows edits, undo and redo. It
        // goes by the edited timeline, which must exist in db because the result is used directly.
        return Archive::getObject<Timeline>(edited, db)->elementContent(element).parameters.templateIndex();
    }

    int shownTemplate() const { return shownTemplate(picker); }
    static int shownTemplate(PresetTemplateLibraryWidget *picker)
    {
        // With no current entry there is no data, and toInt on an empty QVariant gives 0. As 0 is
        // also a template's index, one the tests pick themselves, the empty case is turned into
        // -1.
        const QVariant id = picker->currentData(PresetTemplates::LibraryModel::IndexRole);
        return id.isValid() ? id.toInt() : -1;
    }

    // The picker opened by a click and the template's row clicked in its
    // popup.
    void pickByMouse(int templateId) { pickByMouse(picker, templateId); }
    // Works for the page's picker and for the painter's. The popup must be closed on entry,
    // because the first click is meant to open it. The template must also be among the rows listed
    // at that moment: one hidden by a tag filter is not found and fails the assertion on the row.
    void pickByMouse(PresetTemplateLibraryWidget *picker, int templateId)
    {
        QTest::mouseClick(picker, Qt::LeftButton);
        QCoreApplication::processEvents();
        PresetTemplateLibraryWidget::Popup *popup = picker->popup();
        ASSERT_TRUE(within([&] { return popup->isVisible(); })) << "the popup opens";
        ShrinkWrappedListView *list = popup->presetList();
        QAbstractItemModel *model = list->model();
        QModelIndex row;
        // The row is searched by the template's index kept under IndexRole, because the list may
        // be sorted or filtered and a row number then says nothing about the template.
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data(PresetTemplates::LibraryModel::IndexRole).toInt() == templateId)
                row = model->index(r, 0);
        ASSERT_TRUE(row.isValid());
        // Scrolled into view before its rectangle is asked for. For a row further down, the centre
        // would otherwise lie outside the viewport and the click would miss it.
        list->scrollTo(row);
        QCoreApplication::processEvents();
        const QPoint at = list->visualRect(row).center();
        // Item views take their mouse events on the viewport, and visualRect is in its
        // coordinates, so the click is sent there and not to the list itself.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_FALSE(popup->isVisible()) << "a pick closes the popup";
    }

    // The previews wait until they are drawn: each row of a list shown for
    // the first time still gives the picture its template makes.
    void expectRowsGiveTheirPreviews(QListView *list)
    {
        // Asks the model for each row's decoration, as a view does when it paints, and compares it
        // with a preview made directly from the same template's uuid. A row that kept a
        // placeholder or another template's picture would differ.
        PresetTemplates::Library *library = engine()->presetLibrary();
        QAbstractItemModel *model = list->model();
        ASSERT_GT(model->rowCount(), 0);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const int templateIndex = index.data(PresetTemplates::LibraryModel::IndexRole).toInt();
            const auto &entries = library->entries();
            // Entries are matched by their index field, not by their position, since the two need
            // not agree.
            const auto entry = std::find_if(entries.begin(), entries.end(),
                                            [&](const auto &e) { return e.index == quint16(templateIndex); });
            ASSERT_NE(entry, entries.end()) << "row " << row;
            SCOPED_TRACE(index.data(Qt::DisplayRole).toString().toStdString());
            const QIcon shown = index.data(Qt::DecorationRole).value<QIcon>();
            ASSERT_FALSE(shown.isNull());
            // Both icons are rendered at the library's own icon size and compared as images,
            // because QImage compares pixel by pixel while QIcon has no comparison of contents.
            const QSize size = library->iconSize();
            EXPECT_EQ(shown.pixmap(size).toImage(), library->makePreview(entry->uuid).pixmap(size).toImage());
        }
    }

    PresetTemplateLibraryWidget *picker = nullptr;
    quint16 white = 0xFFFF;
};

// Counts undo steps along the way: none for picking the current template, one for the single
// element, one for both together. Two undos must therefore lead back to the start, and two redos
// forward again.
TEST_F(PresetPickedInTheSceneEditor, APickSetsTheSelectedElementsOnceWithUndo)
{
    selectOnly(made[0]);
    ASSERT_EQ(page->currentPage(), SceneEditorPropertiesWidget::PresetPage);
    ASSERT_TRUE(page->isVisible()) << "the main window's properties panel shows the page";
    EXPECT_EQ(shownTemplate(), int(white));
    // Some template other than the white one: 1 when white is 0, otherwise 0. The library needs at
    // least two entries for this.
    const int other = white == 0 ? 1 : 0;
    const int before = steps()->count();

    // The template already shown: nothing changes.
    pickByMouse(white);
    EXPECT_EQ(steps()->count(), before) << "picking the current template is no edit";

    pickByMouse(other);
    EXPECT_EQ(templateOf(made[0]), other);
    EXPECT_EQ(templateOf(made[1]), white) << "the element not selected keeps its preset";
    EXPECT_EQ(shownTemplate(), other);
    EXPECT_EQ(steps()->count(), before + 1);
    shot(engine()->gui(), "preset_picked_one");

    // Both selected: two templates show none; a pick sets both in one step.
    elements()->selectAll();
    QCoreApplication::processEvents();
    // The first element now holds the other template and the second still the white one, so there
    // is no common template to show.
    EXPECT_EQ(shownTemplate(), -1);
    EXPECT_EQ(picker->currentIndex(), -1);
    // The first element holds this template already, so the second is the one whose preset
    // changes. With no entry current, the pick still counts as one, unlike the pick of a template
    // already shown.
    pickByMouse(other);
    EXPECT_EQ(templateOf(made[0]), other);
    EXPECT_EQ(templateOf(made[1]), other);
    EXPECT_EQ(steps()->count(), before + 2);
    EXPECT_EQ(shownTemplate(), other);

    // Selecting one and the other again shows each's template and edits
    // nothing.
    selectOnly(made[1]);
    selectOnly(made[0]);
    elements()->selectAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(steps()->count(), before + 2) << "showing a selection's template is no edit";

    // The first undo takes back the pick for both: the first element returns to the other
    // template, the second to white, and the picker is empty again. The second undo takes back the
    // single pick, and both are white.
    steps()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(templateOf(made[1]), white);
    EXPECT_EQ(shownTemplate(), -1);
    steps()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(templateOf(made[0]), white);
    EXPECT_EQ(shownTemplate(), int(white));
    steps()->redo();
    steps()->redo();
    QCoreApplication::processEvents();
    EXPECT_EQ(templateOf(made[0]), other);
    EXPECT_EQ(templateOf(made[1]), other);
    EXPECT_EQ(shownTemplate(), other);

    // Committed, saved and opened again.
    QTemporaryDir folder;
    // The opened timeline is read through the id returned here. templateOf would still look up the
    // one in edited.
    const ObjectId timeline = committedSavedAndOpened(folder.filePath(QStringLiteral("picked.kmproj")));
    const auto t = Archive::getObject<Timeline>(timeline, db);
    ASSERT_TRUE(t);
    for (quint32 id : made)
        EXPECT_EQ(t->elementContent(id).parameters.templateIndex(), other) << "element " << id;
}

// The painter's panel: the template the next element gets, picked from a
// filtered popup, its values randomised, then an element placed with both.
TEST_F(PresetPickedInTheSceneEditor, ThePaintersPanelGivesTheNextElementItsPickAndValues)
{
    // The panel comes with the selection cleared and the painter waiting, so what is picked below
    // goes to the painter's parameters and not to an element.
    TimelineElementPainterWidget *panel = paintersPanel();
    ASSERT_NE(panel, nullptr);
    TimelineElementPainter *painter = engine()->timelineElementPainter();
    PresetTemplateLibraryWidget *painterPicker = panel->editorWidget()->libraryWidget();
    TimelineElementPainterParameters *parameters = painter->parameters();
    ASSERT_NE(parameters->presetTemplateId(), -1);
    EXPECT_EQ(shownTemplate(painterPicker), int(parameters->presetTemplateId()));

    // Filtered by one tag: the list keeps the templates with it.
    QTest::mouseClick(painterPicker, Qt::LeftButton);
    PresetTemplateLibraryWidget::Popup *popup = painterPicker->popup();
    ASSERT_TRUE(within([&] { return popup->isVisible(); }));
    popup->filterAction()->trigger();
    QCoreApplication::processEvents();
    PresetTemplates::TagModel *tags = popup->tagModel();
    QModelIndex tag;
    for (int r = 0; r < tags->rowCount(); ++r)
        if (tags->index(r).data().toString() == QStringLiteral("Rotating"))
            tag = tags->index(r);
    ASSERT_TRUE(tag.isValid());
    QTest::mouseClick(popup->tagList()->viewport(), Qt::LeftButton, {},
                      popup->tagList()->visualRect(tag).center());
    QCoreApplication::processEvents();
    // The filter has to keep some templates and drop some, or the counts below would prove
    // nothing. With 40 templates and 6 kept, the label reads "6 results" here, and after going
    // back it must contain the 34 that are hidden.
    const int kept = popup->sortFilterModel()->rowCount();
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, int(engine()->presetLibrary()->entries().size()));
    EXPECT_EQ(popup->statusLabel()->text(), QStringLiteral("%1 results").arg(kept));
    popup->grab().save(QDir::tempPath() + QStringLiteral("/preset_popup_filter.png"));
    popup->backAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(popup->statusLabel()->text().contains(
        QString::number(int(engine()->presetLibrary()->entries().size()) - kept)));
    popup->grab().save(QDir::tempPath() + QStringLiteral("/preset_popup_filtered.png"));
    // Taken from the filtered list's first row, so the template is one that the filter lets
    // through and pickByMouse can find it whether or not the filter outlasts the closing.
    const int picked =
        popup->sortFilterModel()->index(0, 0).data(PresetTemplates::LibraryModel::IndexRole).toInt();
    // Closed first, since pickByMouse begins with a click that has to open the popup.
    painterPicker->hidePopup();
    pickByMouse(painterPicker, picked);
    EXPECT_EQ(int(parameters->presetTemplateId()), picked);
    EXPECT_EQ(shownTemplate(painterPicker), picked);

    parameters->randomiseAction()->trigger();
    QCoreApplication::processEvents();
    // A copy taken before the element is placed, so the comparison at the end is with the values
    // the panel held at the moment of the click.
    const ContentParameters values = parameters->block();
    shot(engine()->gui(), "preset_painter_panel");

    const int before = int(elementIds().count());
    // At 20 s the hall's row is free: the two elements made in the set-up end at 4 s and 9 s.
    painter->setRow(LumekTimelineRowModel::spaceRowKey(quint32(hall)));
    painter->click(20000, 0.1);
    QCoreApplication::processEvents();
    const bitvector ids = elementIds();
    ASSERT_EQ(int(ids.count()), before + 1);
    quint32 placed = 0;
    // The new element is the id that is not among those made in the set-up. The count checked
    // above leaves exactly one such id, so the starting value of 0 is not mistaken for a result.
    for (quint32 id = 0; id < ids.size(); ++id)
        if (ids.testBit(id) && std::find(made.begin(), made.end(), id) == made.end())
            placed = id;
    EXPECT_EQ(templateOf(placed), picked);
    EXPECT_TRUE(Archive::getObject<Timeline>(edited, db)->elementContent(placed).parameters == values)
        << "the element carries the panel's values";
    painter->finish();
    QCoreApplication::processEvents();
}

// Media clips deleted and brought back while the painter's popup is
// filtered to the media presets and the painter holds the second clip's:
// the popup's list follows the library, nothing is chosen for the user,
// and the scene editor's picker edits no element.
TEST_F(PresetPickedInTheSceneEditor, MediaClipsDeletedAndBackLeaveThePickersAlone)
{
    closeEditor();
    QTemporaryDir folder;
    QStringList files;
    for (const char *name : {"first.mkv", "second.mkv"}) {
        std::string why;
        files << folder.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(makeClip(files.back(), &why)) << why;
    }
    auto import = std::make_unique<ImportMediaClipCommand>(engine(), files);
    // Kept because import is empty once it has been moved into push, and the ids of the new clips
    // can be read from the command after it has run.
    ImportMediaClipCommand *imported = import.get();
    ASSERT_TRUE(push(std::move(import)));
    ASSERT_EQ(imported->clips().count(), 2u);
    std::vector<ObjectId> clips;
    for (quint32 id = 0; id < imported->clips().size(); ++id)
        if (imported->clips().testBit(id))
            clips.push_back(ObjectId(id));
    PresetTemplates::LumekPresetLibrary *library = engine()->presetLibrary();
    // Goes through the clip's record to its resource id, so it has to be called while the clip
    // exists. That is why the second clip's index is fetched before any deletion.
    const auto presetOf = [&](ObjectId clip) {
        return library->indexOf(Archive::getObject<MediaClip>(clip, db)->resourceId);
    };
    const quint16 second = presetOf(clips[1]);
    ASSERT_NE(second, 0xFFFF);

    TimelineElementPainterParameters *parameters = engine()->timelineElementPainter()->parameters();
    parameters->setPresetTemplate(second);
    auto *panel = engine()->gui()->findChild<TimelineElementPainterWidget *>();
    ASSERT_NE(panel, nullptr);
    PresetTemplateLibraryWidget *painterPicker = panel->editorWidget()->libraryWidget();
    ASSERT_EQ(shownTemplate(painterPicker), int(second));
    // The spies start after the painter's template is set, so what they count comes from the
    // deletions, the undos and the filtering below.
    QSignalSpy announced(painterPicker, &PresetTemplateLibraryWidget::presetActivated);
    QSignalSpy sceneAnnounced(picker, &PresetTemplateLibraryWidget::presetActivated);
    PresetTemplateLibraryWidget::Popup *popup = painterPicker->popup();
    // Ticks the tag through the model instead of by mouse. The check on hiddenCount matters: if
    // the filter hid nothing, finding it dropped after a deletion would hold without anything
    // having happened.
    const auto filterToMedia = [&] {
        painterPicker->showPopup();
        PresetTemplates::TagModel *tags = popup->tagModel();
        for (int r = 0; r < tags->rowCount(); ++r)
            if (tags->index(r).data().toString() == QStringLiteral("Media"))
                tags->setData(tags->index(r), Qt::Checked, Qt::CheckStateRole);
        painterPicker->hidePopup();
        ASSERT_GT(popup->hiddenCount(), 0);
    };
    // Sorted because the popup has an order of its own. Duplicates stay in, so a template listed
    // twice after a clip comes back makes the lists differ.
    const auto listed = [&] {
        std::vector<int> ids;
        for (int r = 0; r < popup->sortFilterModel()->rowCount(); ++r)
            ids.push_back(
                popup->sortFilterModel()->index(r, 0).data(PresetTemplates::LibraryModel::IndexRole).toInt());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto libraryIds = [&] {
        std::vector<int> ids;
        for (const auto &entry : library->entries())
            ids.push_back(entry.index);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const int projectSteps = engine()->undoManager()->projectStack()->count();

    filterToMedia();
    // The set is sized to just reach the clip's own bit: a clip with id 7 needs 8 bits, 0 to 7.
    ASSERT_TRUE(push(std::make_unique<DeleteMediaClipsCommand>(
        bitvector(quint32(clips[0]) + 1, quint32(clips[0])), engine())));
    EXPECT_EQ(popup->hiddenCount(), 0) << "the filter is dropped";
    EXPECT_EQ(listed(), libraryIds()) << "the popup lists the library's templates";
    EXPECT_EQ(shownTemplate(painterPicker), int(second));
    undo();
    EXPECT_EQ(listed(), libraryIds());
    EXPECT_EQ(shownTemplate(painterPicker), int(second));

    // The painter's own clip deleted: its picker shows none.
    filterToMedia();
    // The filter was dropped by the first deletion, so it is set again to have this one happen
    // under a filter too.
    ASSERT_TRUE(push(std::make_unique<DeleteMediaClipsCommand>(
        bitvector(quint32(clips[1]) + 1, quint32(clips[1])), engine())));
    EXPECT_EQ(listed(), libraryIds());
    EXPECT_EQ(painterPicker->currentIndex(), -1);
    EXPECT_EQ(parameters->presetTemplateId(), -1)
        << "the gone template let go, no other chosen for the painter";
    undo();
    EXPECT_EQ(announced.size(), 0);
    EXPECT_EQ(sceneAnnounced.size(), 0);
    // With n steps at the start, the first deletion makes n + 1. After its undo, the second
    // deletion replaces it on the stack, which again makes n + 1. An undone command still counts
    // in a QUndoStack, so the last undo leaves the number as it is.
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), projectSteps + 1)
        << "the last deletion only, no edit of an element";
}

// The painter holds a clip's preset when the clip is deleted: it lets the
// template go, so a click places no element naming the gone clip, and what
// it places after the next pick plays, is stored and opens again.
TEST_F(PresetPickedInTheSceneEditor, ThePainterLetsADeletedClipsPresetGo)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("gone.mkv"));
    std::string why;
    ASSERT_TRUE(makeClip(file, &why)) << why;
    auto import = std::make_unique<ImportMediaClipCommand>(engine(), QStringList{file});
    ImportMediaClipCommand *imported = import.get();
    ASSERT_TRUE(push(std::move(import)));
    ASSERT_EQ(imported->clips().count(), 1u);
    const ObjectId clip = ObjectId(imported->clips().find_first());
    PresetTemplates::LumekPresetLibrary *library = engine()->presetLibrary();
    // Looked up before the deletion, because the clip's record is needed to find the preset. The
    // number is kept to recognise elements that would still name it.
    const quint16 clipPreset = library->indexOf(Archive::getObject<MediaClip>(clip, db)->resourceId);
    ASSERT_NE(clipPreset, 0xFFFF);

    elements()->clearSelection();
    TimelineElementPainter *painter = engine()->timelineElementPainter();
    TimelineElementPainterParameters *parameters = painter->parameters();
    parameters->setPresetTemplate(clipPreset);
    auto *panel = engine()->gui()->findChild<TimelineElementPainterWidget *>();
    ASSERT_NE(panel, nullptr);
    PresetTemplateLibraryWidget *painterPicker = panel->editorWidget()->libraryWidget();
    ASSERT_TRUE(push(
        std::make_unique<DeleteMediaClipsCommand>(bitvector(quint32(clip) + 1, quint32(clip)), engine())));
    EXPECT_EQ(parameters->presetTemplateId(), -1) << "the gone template is let go";
    EXPECT_EQ(painterPicker->currentIndex(), -1);
    EXPECT_FALSE(parameters->resetAction()->isEnabled());

    // One full round with the painter: add tool on, row chosen, click, finish. Finishing lets the
    // second call start from the add tool again, which the check for Waiting confirms. That check
    // ends only the lambda, so the element counts after each call decide the result.
    const auto placeAt = [&](qint64 time) {
        painter->addAction()->setChecked(true);
        QCoreApplication::processEvents();
        ASSERT_EQ(painter->mode(), TimelineElementPainter::Waiting);
        painter->setRow(LumekTimelineRowModel::spaceRowKey(quint32(hall)));
        painter->click(time, 0.1);
        QCoreApplication::processEvents();
        painter->finish();
        QCoreApplication::processEvents();
    };
    const int before = int(elementIds().count());
    // Both calls aim at the same time. The first must leave the place empty, so before serves for
    // the second as well, which then adds exactly one element.
    placeAt(20000);
    EXPECT_EQ(int(elementIds().count()), before) << "no element without a template";
    const auto named = [&] {
        std::vector<quint16> ids;
        const bitvector all = elementIds();
        for (quint32 id = 0; id < all.size(); ++id)
            if (all.testBit(id))
                ids.push_back(templateOf(id));
        return ids;
    };
    for (quint16 id : named())
        EXPECT_NE(id, clipPreset) << "an element names the deleted clip's preset";

    parameters->setPresetTemplate(white);
    placeAt(20000);
    ASSERT_EQ(int(elementIds().count()), before + 1);
    startPlaying();
    holdAt(21000);
    // The held cursor is released and playback stopped before the file is saved and opened, as the
    // hold would otherwise carry over to the opened project.
    letGo();
    stopPlaying();

    const ObjectId timeline = committedSavedAndOpened(folder.filePath(QStringLiteral("painted.kmproj")));
    const auto t = Archive::getObject<Timeline>(timeline, db);
    ASSERT_TRUE(t);
    int whites = 0;
    const bitvector stored = t->elementIds();
    // Each comparison adds 1 or 0, and the ids come from the opened timeline itself, so the sum
    // shows what was stored in the file.
    for (quint32 id = 0; id < stored.size(); ++id)
        if (stored.testBit(id))
            whites += t->elementContent(id).parameters.templateIndex() == white;
    EXPECT_EQ(whites, 3) << "the two made and the one placed";
}

namespace {

constexpr const char *RealPickerMarker = "TIRNEL_EFFECT_PICKER_CHILD";

} // namespace

// On a real X server: a click on the picker opens its popup, a second click
// on the picker only closes it, and the arrow keys with Return pick the
// template below the current one for the selected element.
TEST_F(PresetPickedInTheSceneEditor, OnARealServerThePopupClosesOnASecondClickAndPicksByKeyboard)
{
    // A false result means the body is not to run in this process, and the test ends here. The
    // screen of 1600 by 1000 has room for the window, which the set-up made 1500 by 950, when it
    // stands at the top left corner.
    if (!RealXDrag::runsInChild(RealPickerMarker, QStringLiteral("1600x1000x24")))
        return;
    LumekGui *gui = engine()->gui();
    // The set-up has already shown the window, so it is hidden and shown anew at a known position.
    // It is then activated, because the keys sent later go to the active window.
    gui->hide();
    ASSERT_TRUE(RealXDrag::showAt(gui, QPoint(0, 0)));
    gui->activateWindow();
    selectOnly(made[0]);
    QTest::qWait(300);
    ASSERT_TRUE(picker->isVisible());
    PresetTemplateLibraryWidget::Popup *popup = picker->popup();
    // Input sent through the server arrives some time after it was sent. The wait after each run
    // keeps the event loop going, so the clicks and keys have been handled before the next check.
    const auto run = [](const QStringList &steps) {
        RealXDrag::PointerRun pointer(steps);
        EXPECT_TRUE(pointer.finish());
        QTest::qWait(200);
    };
    run(RealXDrag::clickSteps(picker, picker->rect().center()));
    ASSERT_TRUE(within([&] { return popup->isVisible(); })) << "a click opens the popup";
    EXPECT_TRUE(popup->grab().save(QDir::tempPath() + QStringLiteral("/preset_picker_x_open.png")));
    // QTest hands its events straight to the widget it is given. Here the press travels as a
    // user's does, so it can close the open popup and also reach the picker, which must not take
    // it as a click to open.
    run(RealXDrag::clickSteps(picker, picker->rect().center()));
    EXPECT_FALSE(popup->isVisible())
        << "a second click on the picker closes the popup without opening it again";
    EXPECT_EQ(templateOf(made[0]), white);

    run(RealXDrag::clickSteps(picker, picker->rect().center()));
    ASSERT_TRUE(within([&] { return popup->isVisible(); }));
    ShrinkWrappedListView *list = popup->presetList();
    const QModelIndex current = list->currentIndex();
    ASSERT_TRUE(current.isValid());
    ASSERT_EQ(current.data(PresetTemplates::LibraryModel::IndexRole).toInt(), int(white))
        << "the shown one is current";
    // There has to be a row below, or Down would have nowhere to go and the index read next would
    // be invalid.
    ASSERT_LT(current.row() + 1, list->model()->rowCount());
    const int below =
        list->model()->index(current.row() + 1, 0).data(PresetTemplates::LibraryModel::IndexRole).toInt();
    // The pause between the keys lets the list move its current row before Return picks it.
    run({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("sleep"), QStringLiteral("0.2"),
         QStringLiteral("key"), QStringLiteral("Return"), QStringLiteral("sleep"), QStringLiteral("0.4")});
    EXPECT_FALSE(popup->isVisible()) << "Return picks and closes";
    EXPECT_EQ(int(templateOf(made[0])), below);
    EXPECT_EQ(shownTemplate(), below);
    EXPECT_EQ(templateOf(made[1]), white);
}

// Opens the popup twice and measures both lists each time. The second round matters because the
// popup has by then shown its tag page and been closed, and sizes left over from that would show
// as a stray scroll bar or a cut row.
TEST_F(PresetPickedInTheSceneEditor, ThePopupsListsShowTheirRowsWithoutAStrayScrollBar)
{
    selectOnly(made[0]);
    ASSERT_TRUE(picker->isVisible());
    PresetTemplateLibraryWidget::Popup *popup = nullptr;
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        QTest::mouseClick(picker, Qt::LeftButton);
        popup = picker->popup();
        ASSERT_TRUE(within([&] { return popup->isVisible(); }));
        // The lists are measured after a pause, so that the popup has time to reach its final
        // size. The switch to the tags below gets one for the same reason.
        QTest::qWait(300);
        {
            SCOPED_TRACE("templates");
            expectRowsReachable(popup->presetList());
        }
        if (opening == 0) {
            shot(popup, "preset_popup_templates");
            expectRowsGiveTheirPreviews(popup->presetList());
        }
        popup->filterAction()->trigger();
        QTest::qWait(400);
        // Makes sure the tag page is the one in front, since rows measured on a hidden list would
        // say nothing about what the user sees.
        ASSERT_EQ(popup->mode(), int(PresetTemplateLibraryWidget::Popup::TagFilter));
        ASSERT_TRUE(popup->tagList()->isVisible());
        {
            SCOPED_TRACE("tags");
            expectRowsReachable(popup->tagList());
        }
        if (opening == 0)
            shot(popup, "preset_popup_tags");
        // Closed so that the next round's click opens the popup afresh.
        picker->hidePopup();
        QCoreApplication::processEvents();
        ASSERT_FALSE(popup->isVisible());
    }
}

} // namespace editing_while_simulated
