/*
 * Exercises the combo box that offers the preset templates, its popup with keyboard, mouse and tag
 * filter, and the widget that joins it to a property panel. The central rule is that a template
 * shown from code stays silent, while a user's choice emits presetActivated and goes on to the
 * parameter object. The popup lists templates through a sorting and filtering proxy, so the tests
 * compare template ids taken from model roles and not row numbers. Checked tags narrow that proxy,
 * and a reset, a language change or a change of the library clears them. Every test works on a
 * library of its own, numbered in SetUp.
 */
#include "orbisk/widgets/presets/preset_template_editor_widget.h"
#include "orbisk/widgets/presets/preset_template_library_widget.h"
#include "orbisk/widgets/presets/preset_template_property_editor_widget.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/presets/preset_library_models.h"

#include "lx_engine/appengine/media_metadata_provider.h"

#include "translation_support.h"

#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace PresetLibraryTests {
using namespace PresetTemplates;

namespace {

// GoogleTest builds a new fixture object for each test, so templates removed or added in one test
// are still as they were in the next.
class LibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerMetaTypes();
        // Registers the id type under its qualified name, so that the argument of presetActivated
        // can be recorded by a QSignalSpy and read back from a QVariant.
        qRegisterMetaType<PresetTemplateId>("PresetTemplates::PresetTemplateId");
        QMap<QUuid, quint16> indexes;
        // Numbers the entries from 0 without gaps in the order of entries(), since the size is
        // read before each insert. The fixed ids used in the tests, such as 2, 5 and 7, depend on
        // this.
        for (const Library::Entry &e : library.entries())
            indexes.insert(e.uuid, quint16(indexes.size()));
        library.assignIndices(indexes);
    }

    // The templates that carry every tag given, as the popup should keep them.
    int carrying(const QStringList &tags) const
    {
        // Counts from the factories' tags directly and so gives a number independent of the
        // popup's own filter. An empty tag list would count every template, as all_of is true for
        // an empty range.
        return int(std::count_if(library.entries().begin(), library.entries().end(), [&](const Library::Entry &e) {
            const QStringList own = e.factory->tags();
            return std::all_of(tags.begin(), tags.end(), [&](const QString &t) { return own.contains(t); });
        }));
    }

    // Ticks a tag by its shown text. A tag that is not in the model changes nothing and reports
    // nothing, and a failed ASSERT leaves only this helper, so callers check the row or hidden
    // count afterwards.
    void check(PresetTemplates::TagModel *tags, const QString &tag)
    {
        for (int r = 0; r < tags->rowCount(); ++r)
            if (tags->index(r).data().toString() == tag) {
                ASSERT_TRUE(tags->setData(tags->index(r), Qt::Checked, Qt::CheckStateRole));
            }
    }

    static QString outputPath(const char *name)
    {
        return QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QString::fromLatin1(name));
    }

    // The popup's picture with the frame and the status line.
    static void save(PresetTemplateLibraryWidget::Popup *popup, const char *name)
    {
        // Pictures are for looking at: nothing is compared with them, and a failed save goes
        // unreported.
        popup->grab().save(outputPath(name));
    }

    // Has to stay declared before the library, which is constructed from it; members are built in
    // this order and destroyed in reverse.
    MediaMetaDataProvider media;
    LumekPresetLibrary library{media};
};

// Translates a template id to its current row in the combo box. The -1 for an unknown id is also
// what QComboBox gives as the current index when nothing is selected.
int rowOf(PresetTemplateLibraryWidget &combo, int id)
{
    for (int r = 0; r < combo.count(); ++r)
        if (combo.itemData(r, LibraryModel::IndexRole).toInt() == id)
            return r;
    return -1;
}

} // namespace

TEST_F(LibraryFixture, ShowingTheEditorsTemplateNeverAnnouncesIt)
{
    TimelineElementPainterParameters parameters(&library);
    PresetTemplateEditorWidget widget(&library, &parameters);
    PresetTemplateLibraryWidget *combo = widget.libraryWidget();
    QSignalSpy activated(combo, &PresetTemplateLibraryWidget::presetActivated);
    QSignalSpy templateChanged(&parameters, &AbstractEditor::presetTemplateIdChanged);

    // Set on the parameters and not on the combo box: the change has to travel to the combo box
    // and stop there. If showing it counted as a choice, it would come back and set the template a
    // second time.
    parameters.setPresetTemplate(5);
    EXPECT_EQ(combo->currentIndex(), rowOf(*combo, 5));
    EXPECT_EQ(activated.size(), 0);
    EXPECT_EQ(templateChanged.size(), 1) << "no second round through the combo box";
    EXPECT_EQ(widget.propertyPanel()->editors().size() > 0, parameters.properties().size() > 0);

    const struct
    {
        int id;
        int row;
    } cases[] = {{-1, -1}, {3, rowOf(*combo, 3)}, {0x7FFF, -1}, {0, rowOf(*combo, 0)}};
    // Every step leaves the row of the step before: from template 5 to none, to 3, to none through
    // an id the library does not have, and to 0. Each call therefore really changes the selection,
    // and each must do so silently.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        combo->setPresetTemplate(PresetTemplateId(c.id));
        EXPECT_EQ(combo->currentIndex(), c.row);
    }
    EXPECT_EQ(activated.size(), 0);

    // A choice on the closed combo box is the user's and reaches the editor.
    combo->setCurrentIndex(rowOf(*combo, 7));
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.at(0).at(0).value<PresetTemplateId>(), 7);
    // The full path of a choice: the combo box changes row, presetActivated carries the id, and
    // the parameters take it over.
    EXPECT_EQ(parameters.presetTemplateId(), 7);
}

TEST_F(LibraryFixture, PopupOpensUnderTheComboBoxAndPicksWithTheKeyboardAndMouse)
{
    PresetTemplateLibraryWidget combo(&library);
    combo.resize(260, 28);
    combo.move(40, 40);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    combo.setPresetTemplate(2);
    QSignalSpy activated(&combo, &PresetTemplateLibraryWidget::presetActivated);
    PresetTemplateLibraryWidget::Popup *popup = combo.popup();

    combo.showPopup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->width(), combo.width());
    // Allows some overlap: with a height of 28 the popup may begin 14 pixels below the top of the
    // combo box, but no higher.
    EXPECT_GE(popup->y(), combo.mapToGlobal(QPoint(0, 0)).y() + combo.height() / 2);
    // Mode 0 is the template list and mode 1 the tag page. The filter action leads from the first
    // to the second and the back action returns, so just one of the two is visible at a time.
    EXPECT_EQ(popup->mode(), 0);
    EXPECT_FALSE(popup->statusLabel()->isVisible());
    EXPECT_TRUE(popup->filterAction()->isVisible());
    EXPECT_FALSE(popup->backAction()->isVisible());
    EXPECT_FALSE(popup->resetAction()->isVisible());
    ShrinkWrappedListView *list = popup->presetList();
    // The list shows the proxy's rows, whose order is by name. Mapping to the source model gives
    // the entry itself, from which the id is read.
    const QModelIndex current = popup->sortFilterModel()->mapToSource(list->currentIndex());
    EXPECT_EQ(current.data(LibraryModel::IndexRole).toInt(), 2) << "the shown template is selected";
    // Sorted by name.
    for (int r = 1; r < popup->sortFilterModel()->rowCount(); ++r)
        EXPECT_LE(QString::localeAwareCompare(popup->sortFilterModel()->index(r - 1, 0).data().toString().toLower(),
                                              popup->sortFilterModel()->index(r, 0).data().toString().toLower()),
                  0);
    save(popup, "preset_popup_list.png");

    // Return on the already current template closes without a word.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(activated.size(), 0);

    // Enter on another one picks it.
    for (Qt::Key key : {Qt::Key_Enter, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        combo.showPopup();
        // Steps to the following row and wraps from the last to row 0, so with more than one row
        // the target always differs from the current one. That matters because picking the current
        // template emits nothing.
        const QModelIndex next = list->model()->index((list->currentIndex().row() + 1) % list->model()->rowCount(), 0);
        list->setCurrentIndex(next);
        // Taken before the key press, since mapToSource() wants an index of the proxy and the
        // press closes the popup.
        const int id = popup->sortFilterModel()->mapToSource(next).data(LibraryModel::IndexRole).toInt();
        activated.clear();
        QTest::keyClick(list, key);
        EXPECT_FALSE(popup->isVisible());
        ASSERT_EQ(activated.size(), 1);
        EXPECT_EQ(activated.at(0).at(0).value<PresetTemplateId>(), id);
        EXPECT_EQ(combo.itemData(combo.currentIndex(), LibraryModel::IndexRole).toInt(), id);
    }

    // A mouse release on a row picks it.
    combo.showPopup();
    const QModelIndex first = list->model()->index(0, 0);
    list->setCurrentIndex(first);
    activated.clear();
    // visualRect() is in viewport coordinates, so the event goes to the viewport and not to the
    // list. A release alone is enough to pick.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    EXPECT_FALSE(popup->isVisible());
    // True would mean that the combo box does not show the picked row. The number of signals is
    // not compared, as row 0 may already have been the current template.
    const bool changed = combo.currentIndex() != rowOf(combo, popup->sortFilterModel()->mapToSource(first).data(LibraryModel::IndexRole).toInt());
    EXPECT_FALSE(changed);

    // A press outside closes, and the press is not replayed to reopen.
    combo.showPopup();
    activated.clear();
    // The position is relative to the popup, so (-20, -20) lies beyond its top left corner.
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(popup->testAttribute(Qt::WA_NoMouseReplay));
    EXPECT_EQ(activated.size(), 0);
}

TEST_F(LibraryFixture, TwoCheckedTagsKeepOnlyTemplatesWithBothAndCountTheRest)
{
    PresetTemplateLibraryWidget combo(&library);
    combo.resize(260, 28);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    PresetTemplateLibraryWidget::Popup *popup = combo.popup();
    combo.showPopup();
    PresetTemplates::TagModel *tags = popup->tagModel();
    ASSERT_EQ(tags->rowCount(), library.allTags().size()) << "the first polish fills the tags";

    // The two tags that together keep the most templates, but not all.
    const QStringList all = library.allTags();
    QStringList pair;
    int best = 0;
    for (int i = 0; i < all.size(); ++i)
        for (int j = i + 1; j < all.size(); ++j) {
            // A pair that no template carries fails n > best while best is 0, and a pair carried
            // by all would hide nothing. What remains gives both a result count and a hidden count
            // above zero, so both status texts can be checked.
            const int n = carrying({all[i], all[j]});
            if (n > best && n < int(library.entries().size()))
                best = n, pair = QStringList{all[i], all[j]};
        }
    ASSERT_EQ(pair.size(), 2);
    const int total = int(library.entries().size());

    popup->filterAction()->trigger();
    EXPECT_EQ(popup->mode(), 1);
    EXPECT_TRUE(popup->backAction()->isVisible());
    EXPECT_FALSE(popup->filterAction()->isVisible());
    check(tags, pair[0]);
    check(tags, pair[1]);
    // The list is narrowed as soon as a tag is ticked, without leaving the tag page.
    EXPECT_EQ(popup->sortFilterModel()->rowCount(), best);
    EXPECT_EQ(popup->hiddenCount(), total - best);
    // The program's en-GB forms.
    EXPECT_EQ(popup->statusLabel()->text(), QStringLiteral("%1 result%2").arg(best).arg(best == 1 ? "" : "s"));
    EXPECT_TRUE(popup->statusLabel()->isVisible());
    EXPECT_TRUE(popup->resetAction()->isVisible());
    save(popup, "preset_popup_tags.png");

    // The same filter is worded differently on each page. With 12 templates and 3 kept, the tag
    // page would say "3 results" and the list "9 presets hidden".
    popup->backAction()->trigger();
    EXPECT_EQ(popup->mode(), 0);
    EXPECT_EQ(popup->statusLabel()->text(),
              QStringLiteral("%1 preset%2 hidden").arg(total - best).arg(total - best == 1 ? "" : "s"));
    EXPECT_TRUE(popup->statusLabel()->isVisible());
    // Checks the rows themselves, since a matching count could also come from keeping the wrong
    // templates, such as those with one tag of the two.
    for (int r = 0; r < popup->sortFilterModel()->rowCount(); ++r) {
        const QStringList own = popup->sortFilterModel()->index(r, 0).data(LibraryModel::TagsRole).toStringList();
        EXPECT_TRUE(own.contains(pair[0]) && own.contains(pair[1]));
    }
    save(popup, "preset_popup_hidden.png");

    // Checks survive closing and reopening; Reset clears them.
    combo.hidePopup();
    combo.showPopup();
    EXPECT_EQ(popup->hiddenCount(), total - best);
    popup->resetAction()->trigger();
    EXPECT_EQ(popup->hiddenCount(), 0);
    EXPECT_FALSE(popup->resetAction()->isVisible());
    EXPECT_FALSE(popup->statusLabel()->isVisible());
    // Triggered again with nothing checked: a second reset must leave the full list as it is.
    popup->resetAction()->trigger();
    EXPECT_EQ(popup->sortFilterModel()->rowCount(), total);

    // A language change drops the filter.
    check(tags, pair[0]);
    ASSERT_GT(popup->hiddenCount(), 0);
    // Sent to the popup directly, without a translator. sendEvent() delivers before it returns and
    // does not take ownership, so the event can live on the stack.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(popup, &change);
    EXPECT_FALSE(tags->hasCheckedTag());
    EXPECT_EQ(popup->hiddenCount(), 0);
    combo.hidePopup();
}

TEST_F(LibraryFixture, PopupNearTheBottomOfTheScreenOpensAbove)
{
    PresetTemplateLibraryWidget combo(&library);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    combo.resize(260, 28);
    // Puts the top of the combo box 40 pixels above the lower edge of the usable screen. With its
    // height of 28 only about a dozen pixels remain below, too few for a list.
    combo.move(available.left() + 20, available.bottom() - 40);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    combo.showPopup();
    PresetTemplateLibraryWidget::Popup *popup = combo.popup();
    // Delivers layout and move events that are still queued, so the geometry read below is the
    // final one.
    QApplication::sendPostedEvents();
    ASSERT_TRUE(popup->isVisible());
    const int comboTop = combo.mapToGlobal(QPoint(0, 0)).y();
    EXPECT_GT(popup->height(), 60) << "the list stays reachable";
    // The same half-height tolerance as for opening below, seen from the other side: the popup
    // must end above the middle of the combo box.
    EXPECT_LT(popup->geometry().bottom(), comboTop + combo.height() / 2);
    EXPECT_GE(popup->y(), available.top());
    combo.hidePopup();
}

// Templates that come and go (a media clip's, when the clip is added or
// deleted) move the rows under the combo box: the shown template stays
// shown, one that went shows none, nothing is announced to the editor, and
// a filter that was set is dropped.
TEST_F(LibraryFixture, TemplatesComingAndGoingAnnounceNothingAndDropTheFilter)
{
    TimelineElementPainterParameters parameters(&library);
    PresetTemplateEditorWidget widget(&library, &parameters);
    PresetTemplateLibraryWidget *combo = widget.libraryWidget();
    widget.resize(260, 400);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    PresetTemplateLibraryWidget::Popup *popup = combo->popup();
    // Opened and closed once because the tag model is filled on the popup's first showing; before
    // that there would be no tag to check.
    combo->showPopup();
    PresetTemplates::TagModel *tags = popup->tagModel();
    ASSERT_GT(tags->rowCount(), 0);
    combo->hidePopup();
    const int total = int(library.entries().size());
    // Keeps the id and not the position. Positions in entries() shift when a template is removed,
    // while the id stays with its template.
    const quint16 shown = library.entries()[5].index;
    parameters.setPresetTemplate(shown);
    ASSERT_EQ(combo->currentData(LibraryModel::IndexRole).toInt(), shown);
    QSignalSpy activated(combo, &PresetTemplateLibraryWidget::presetActivated);
    // Sets a filter that is known to hide something, so that the zero hidden count expected after
    // each library change proves it was dropped.
    const auto filter = [&] {
        check(tags, library.allTags().front());
        ASSERT_GT(popup->hiddenCount(), 0);
    };

    filter();
    library.removeTemplate(library.entries()[0].uuid);
    EXPECT_EQ(combo->currentData(LibraryModel::IndexRole).toInt(), shown) << "a row before it went";
    EXPECT_FALSE(tags->hasCheckedTag());
    EXPECT_EQ(popup->hiddenCount(), 0);

    // The template it shows is the one that goes.
    filter();
    // The shown template was entry 5; the removal of entry 0 moved it to position 4.
    library.removeTemplate(library.entries()[4].uuid);
    EXPECT_EQ(combo->currentIndex(), -1) << "a template the library lost shows none";
    EXPECT_FALSE(tags->hasCheckedTag());
    EXPECT_EQ(popup->hiddenCount(), 0);
    EXPECT_EQ(parameters.presetTemplateId(), -1) << "the painter lets the lost template go and takes no other";

    // Selects a template again, as the addition below is to be tested with one on show.
    parameters.setPresetTemplate(library.entries()[2].index);
    filter();
    Library::Entry added;
    added.uuid = QUuid::createUuid();
    // Set by hand, because assignIndices() ran in SetUp, before this entry existed.
    added.index = 0x7000;
    // The factory gets a name, a function that creates the template and a tag list. Creation is
    // passed on to whichever template is entry 1 when the function runs, so the new entry needs no
    // template class of its own.
    added.factory = std::make_unique<ConcreteFactory<AbstractPresetTemplate>>(
        [] { return QStringLiteral("Clip"); },
        [this](Library &) { return library.createTemplate(library.entries()[1].index); }, QStringList{"Media"});
    // Moved because the entry owns its factory through a unique_ptr and cannot be copied.
    library.addTemplate(std::move(added));
    // Two templates went and one came.
    EXPECT_EQ(int(library.entries().size()), total - 1);
    EXPECT_EQ(combo->currentData(LibraryModel::IndexRole).toInt(), library.entries()[2].index);
    EXPECT_FALSE(tags->hasCheckedTag());
    EXPECT_EQ(popup->hiddenCount(), 0);
    // The spy was never cleared, so this covers both removals, the addition and the template set
    // from code in between.
    EXPECT_EQ(activated.size(), 0) << "no change of the library is the user's choice";
}

// A real translation built by lrelease: installing it relabels the popup's
// actions and status line (plurals included) and drops its filter; the
// parameter rows built under it carry the new labels and option texts;
// removing it brings the source texts back.
TEST_F(LibraryFixture, ARealTranslationRelabelsThePopupAndTheParameterRows)
{
    // Declared before the translator, so the folder outlives it.
    QTemporaryDir folder;
    // Context names and source texts must match those the program looks up. A text missing here
    // keeps its source form, which the test uses further down: "Fade fraction" is expected
    // untranslated among German labels.
    const auto translator = orbisk_test::compiledTranslation(folder, R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context><name>PresetTemplateLibraryWidget::Popup</name>
<message><source>Back</source><translation>Zur&#xfc;ck</translation></message>
<message><source>Return to preset selection</source><translation>Zur Vorlagenauswahl</translation></message>
<message><source>Filter...</source><translation>Filtern...</translation></message>
<message><source>Filter presets by effect style</source><translation>Nach Effektstil filtern</translation></message>
<message><source>Reset</source><translation>Zur&#xfc;cksetzen</translation></message>
<message><source>Clear all filters</source><translation>Alle Filter l&#xf6;schen</translation></message>
<message numerus="yes"><source>%n result(s)</source>
<translation><numerusform>%n Ergebnis</numerusform><numerusform>%n Ergebnisse</numerusform></translation></message>
<message numerus="yes"><source>%n preset(s) hidden</source>
<translation><numerusform>%n Vorlage ausgeblendet</numerusform><numerusform>%n Vorlagen ausgeblendet</numerusform></translation></message>
</context>
<context><name>PresetTemplates</name>
<message><source>Colour</source><translation>Farbe</translation></message>
<message><source>Direction</source><translation>Richtung</translation></message>
<message><source>In</source><translation>Hinein</translation></message>
<message><source>Out</source><translation>Hinaus</translation></message>
</context>
</TS>
)");
    ASSERT_NE(translator, nullptr);

    PresetTemplateLibraryWidget combo(&library);
    combo.resize(260, 28);
    combo.move(40, 40);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    combo.showPopup();
    PresetTemplateLibraryWidget::Popup *popup = combo.popup();
    ASSERT_TRUE(popup->isVisible());
    const QStringList all = library.allTags();
    ASSERT_FALSE(all.isEmpty());
    check(popup->tagModel(), all.front());
    const int kept = carrying({all.front()});
    const int total = int(library.entries().size());
    // At least one template has to be hidden and, by the next check, at least two kept, or the
    // status texts below would have nothing to show or would need the singular.
    ASSERT_LT(kept, total);
    ASSERT_GT(kept, 1) << "the plural forms are what is compared";

    QCoreApplication::installTranslator(translator.get());
    // Widgets hear of the new language through posted events, so the queue has to run before their
    // texts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(popup->backAction()->text(), QString::fromUtf8("Zur\u00fcck"));
    EXPECT_TRUE(popup->backAction()->toolTip().contains(QStringLiteral("Zur Vorlagenauswahl")));
    EXPECT_EQ(popup->filterAction()->text(), QStringLiteral("Filtern..."));
    // QAction derives an icon text from the normal text with the dots taken off when none is set,
    // so finding the dots here shows that the popup sets and translates it separately.
    EXPECT_EQ(popup->filterAction()->iconText(), QStringLiteral("Filtern..."));
    EXPECT_TRUE(popup->filterAction()->toolTip().contains(QStringLiteral("Nach Effektstil filtern")));
    EXPECT_EQ(popup->resetAction()->text(), QString::fromUtf8("Zur\u00fccksetzen"));
    EXPECT_TRUE(popup->resetAction()->toolTip().contains(QString::fromUtf8("Alle Filter l\u00f6schen")));
    EXPECT_FALSE(popup->tagModel()->hasCheckedTag()) << "a language change drops the filter";
    EXPECT_EQ(popup->hiddenCount(), 0);

    // The status line in the new language, with its plural forms.
    check(popup->tagModel(), all.front());
    EXPECT_EQ(popup->statusLabel()->text(),
              total - kept == 1 ? QStringLiteral("1 Vorlage ausgeblendet")
                                : QStringLiteral("%1 Vorlagen ausgeblendet").arg(total - kept));
    popup->filterAction()->trigger();
    // Always the plural form, as more than one template is kept.
    EXPECT_EQ(popup->statusLabel()->text(), QStringLiteral("%1 Ergebnisse").arg(kept));
    save(popup, "preset_popup_translated.png");
    combo.hidePopup();

    // Rows built under the translation: the template with a colour, a
    // fraction and an In/Out direction.
    const auto acid = std::find_if(library.entries().begin(), library.entries().end(), [](const Library::Entry &e) {
        // Looked up by its identifier because neither position nor index is tied to a particular
        // template.
        return e.uuid == QUuid(QStringLiteral("{15458E19-3BDC-4973-86D9-C1AD488CAC65}"));
    });
    ASSERT_NE(acid, library.entries().end());
    TimelineElementPainterParameters parameters(&library);
    PresetTemplateEditorWidget widget(&library, &parameters);
    // The translator is already installed when the rows are built, and the rows take their label
    // and option texts at that moment.
    parameters.setPresetTemplate(PresetTemplateId(acid->index));
    const QStringList labels = orbisk_test::labelTexts(widget.propertyPanel());
    for (const char *text : {"Farbe", "Richtung", "Fade fraction"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text << ": " << labels.join(QLatin1Char('|')).toStdString();
    const QList<QComboBox *> options = widget.propertyPanel()->findChildren<QComboBox *>();
    // The search starts at the property panel, so the combo box for choosing templates is not
    // found, and a single one remains, the direction.
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options[0]->itemText(0), QStringLiteral("Hinein"));
    EXPECT_EQ(options[0]->itemText(1), QStringLiteral("Hinaus"));

    // Removed by hand while the popup still exists, so its return to the source texts can be seen.
    // Once more the queue has to run before the texts change.
    QCoreApplication::removeTranslator(translator.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(popup->backAction()->text(), QStringLiteral("Back"));
    EXPECT_EQ(popup->filterAction()->text(), QStringLiteral("Filter..."));
    EXPECT_EQ(popup->resetAction()->text(), QStringLiteral("Reset"));
}

} // namespace PresetLibraryTests
