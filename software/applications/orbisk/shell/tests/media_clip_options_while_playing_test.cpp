// The options of a media clip's element set in the scene editor's
// properties page while the clip plays on the pixel wall, as a designer
// sets them: its direction, and its mirrorings. What each pixel then shows
// at a held time is worked out from the clip's own frames; undo and redo
// bring each setting back. Beside it, the clip's own page renamed while it
// plays.

#include "media_on_pixels_fixture.h"
#include "scrubbed_scene_editor.h"

#include "orbisk/property_models/media_clip_property_model.h"
#include "orbisk/widgets/media_clip_properties_widget.h"
#include "orbisk/widgets/presets/preset_property_editors.h"
#include "tarnix_core/util/duration_text.h"
#include "orbisk/widgets/presets/preset_template_editor_widget.h"
#include "orbisk/widgets/presets/preset_template_property_editor_widget.h"
#include "orbisk/widgets/scene/scene_editor_properties_widget.h"
#include "orbisk/widgets/tests/timeline_input_support.h"
#include "orbisk/widgets/timeline/timeline_context_widget.h"
#include "orbisk/widgets/timeline/timeline_element_time_widget.h"

#include "lx_gui/widgets/preset_element_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace editing_while_simulated {

namespace {

// Ids of the media preset's parameters.
constexpr PresetTemplates::PropertyId DirectionId = 6, ReflectHorizontallyId = 12, ReflectVerticallyId = 13;

} // namespace

class MediaClipOptionsWhilePlaying : public ScrubbedSceneEditor<MediaOnPixels>
{
protected:
    void SetUp() override
    {
        ScrubbedSceneEditor::SetUp();
        addMediaScene();
        // The page lives as long as the main window, before any scene is edited.
        properties = std::make_unique<SceneEditorPropertiesWidget>(engine());
        properties->resize(320, 420);
        properties->show();
        openEditor(scene, 8000);
        const bitvector ids = elementIds();
        ASSERT_EQ(ids.count(), 1u);
        element = quint32(ids.find_first());
        elements()->select(element, 5);
        QCoreApplication::processEvents();
        ASSERT_EQ(properties->presetEditor()->propertyPanel()->editors().size(), 3u);
        ASSERT_EQ(properties->currentPage(), SceneEditorPropertiesWidget::PresetPage);
    }
    void TearDown() override
    {
        properties.reset();
        ScrubbedSceneEditor::TearDown();
    }

    AbstractPropertyEditor *editorOf(PresetTemplates::PropertyId id) const
    {
        const auto &editors = properties->presetEditor()->propertyPanel()->editors();
        const auto found = editors.find(id);
        return found == editors.end() ? nullptr : found->second;
    }
    QComboBox *directionBox() const
    {
        auto *e = dynamic_cast<ProxyWidget<QComboBox> *>(editorOf(DirectionId));
        return e ? e->widget() : nullptr;
    }
    QCheckBox *reflectBox(PresetTemplates::PropertyId id) const
    {
        auto *e = dynamic_cast<ProxyWidget<QCheckBox> *>(editorOf(id));
        return e ? e->widget() : nullptr;
    }
    MediaParameters block() const
    {
        return Archive::getObject<Timeline>(edited, db)->elementContent(element).parameters.get<MediaParameters>();
    }

    // The clip's cell that a pixel shows, mirrored as the element says.
    static Rgb cell(int second, size_t pixel, bool horizontally, bool vertically)
    {
        const int column = int(pixel % 4), row = int(pixel / 4);
        return clipColour(second, horizontally ? 3 - column : column, vertically ? 1 - row : row);
    }

    // Held in the middle of each half of a few loops of the clip, in order:
    // which second of the clip plays there, as the pixels show it.
    std::vector<int> secondsPlayed(const std::string &step, bool horizontally = false, bool vertically = false,
                                   const std::vector<qint64> &times = {500, 1500, 2500, 3500, 4500, 5500})
    {
        std::vector<int> played;
        for (qint64 t : times) {
            holdAt(t);
            int second = -1;
            std::string wrong[2];
            const auto shows = [&] {
                for (int s = 0; s < 2; ++s) {
                    wrong[s] = wrongPixels([&](size_t p) { return cell(s, p, horizontally, vertically); });
                    if (wrong[s].empty()) {
                        second = s;
                        return true;
                    }
                }
                return false;
            };
            EXPECT_TRUE(within(shows, 9000)) << step << ", at " << t << ": neither second of the clip: " << wrong[0]
                                             << "/ " << wrong[1];
            played.push_back(second);
        }
        letGo();
        return played;
    }

    quint32 element = 0;
    std::unique_ptr<SceneEditorPropertiesWidget> properties;
};

// The direction picked in the page's list while the clip plays: forwards
// the loop shows the clip's first second, then its second; backwards the
// other way round; bouncing, every other loop runs backwards. The picks
// made one after the other are one step to undo.
TEST_F(MediaClipOptionsWhilePlaying, TheDirectionPickedPlaysTheFramesThatWay)
{
    QComboBox *direction = directionBox();
    ASSERT_NE(direction, nullptr) << "the page offers the direction";
    ASSERT_EQ(direction->count(), 3);
    EXPECT_EQ(direction->itemText(0), "Forwards");
    EXPECT_EQ(direction->itemText(1), "Backwards");
    EXPECT_EQ(direction->itemText(2), "Bounce");
    EXPECT_EQ(direction->currentIndex(), 0);
    ASSERT_NE(reflectBox(ReflectHorizontallyId), nullptr);
    ASSERT_NE(reflectBox(ReflectVerticallyId), nullptr);

    startPlaying();
    const std::vector<int> forwards{0, 1, 0, 1, 0, 1}, backwards{1, 0, 1, 0, 1, 0};
    EXPECT_EQ(secondsPlayed("forwards"), forwards);

    const int before = steps()->index();
    direction->setFocus();
    QTest::keyClick(direction, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(block().direction, 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(secondsPlayed("backwards"), backwards);
    shot(properties.get(), "media_options_backwards");

    QTest::keyClick(direction, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(block().direction, 2);
    ASSERT_TRUE(settled());
    const std::vector<int> bounced = secondsPlayed("bouncing");
    ASSERT_EQ(bounced.size(), 6u);
    // Each loop plays both seconds, and the next loop the other way round.
    for (size_t loop = 0; loop + 1 < 3; ++loop) {
        EXPECT_NE(bounced[2 * loop], bounced[2 * loop + 1]) << "loop " << loop;
        EXPECT_EQ(bounced[2 * loop], bounced[2 * loop + 3]) << "loop " << loop << " and the next";
    }

    // Both picks came within the merge time of each other when they do.
    undo();
    EXPECT_EQ(direction->currentIndex(), steps()->index() == before ? 0 : 1);
    while (steps()->index() > before)
        undo();
    EXPECT_EQ(block().direction, 0);
    EXPECT_EQ(direction->currentIndex(), 0);
    EXPECT_EQ(secondsPlayed("direction undone"), forwards);
    while (steps()->canRedo())
        redo();
    EXPECT_EQ(block().direction, 2);
    EXPECT_EQ(direction->currentIndex(), 2);
}

// The element's start typed later while the clip plays, past the time
// played: the clip runs from the element's new start, its first second
// first; undo gives back the clip from 0.
TEST_F(MediaClipOptionsWhilePlaying, AStartTypedLaterPlaysTheClipFromThere)
{
    startPlaying();
    const std::vector<qint64> times{1500, 2500, 3500, 4500};
    EXPECT_EQ(secondsPlayed("from 0", false, false, times), (std::vector<int>{1, 0, 1, 0}));
    holdAt(2500);
    timeline_input::typeInto(panel->elementTimeWidget()->timeEdit(0), QStringLiteral("1s"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(settled());
    ASSERT_EQ(span(element).start, 1000);
    EXPECT_EQ(secondsPlayed("held where it was typed", false, false, {2500}), std::vector<int>{1});
    EXPECT_EQ(secondsPlayed("from 1 s", false, false, times), (std::vector<int>{0, 1, 0, 1}));
    undo();
    ASSERT_TRUE(settled());
    ASSERT_EQ(span(element).start, 0);
    EXPECT_EQ(secondsPlayed("start undone", false, false, times), (std::vector<int>{1, 0, 1, 0}));
}

// Mirrored left to right, then top to bottom, by the page's check boxes
// while the clip plays: the clip is rendered again and each pixel shows
// the mirrored cell; undo gives back each step, redo it again.
TEST_F(MediaClipOptionsWhilePlaying, MirroringsTickedPlayTheMirroredClip)
{
    QCheckBox *horizontally = reflectBox(ReflectHorizontallyId), *vertically = reflectBox(ReflectVerticallyId);
    ASSERT_NE(horizontally, nullptr);
    ASSERT_NE(vertically, nullptr);
    EXPECT_FALSE(horizontally->isChecked());
    EXPECT_FALSE(vertically->isChecked());
    startPlaying();
    const std::vector<int> forwards{0, 1, 0, 1, 0, 1};
    EXPECT_EQ(secondsPlayed("as imported"), forwards);

    const int before = steps()->index();
    horizontally->setFocus();
    QTest::keyClick(horizontally, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(block().reflectHorizontally, 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(secondsPlayed("mirrored left to right", true, false), forwards);
    vertically->setFocus();
    QTest::keyClick(vertically, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(block().reflectVertically, 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(secondsPlayed("mirrored both ways", true, true), forwards);
    EXPECT_EQ(steps()->index(), before + 2) << "two settings, two steps";
    shot(properties.get(), "media_options_mirrored");
    wallShot(QStringLiteral("media_options_mirrored_wall.png"));

    undo();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(vertically->isChecked());
    EXPECT_TRUE(horizontally->isChecked());
    EXPECT_EQ(secondsPlayed("top to bottom undone", true, false), forwards);
    undo();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(horizontally->isChecked());
    EXPECT_EQ(secondsPlayed("both undone"), forwards);
    redo();
    redo();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(horizontally->isChecked());
    EXPECT_TRUE(vertically->isChecked());
    EXPECT_EQ(secondsPlayed("both redone", true, true), forwards);
}

// The clip's own page while it plays: what the clip file holds, and a new
// name typed there, which the element's preset takes up; the clip plays on
// undisturbed, and undo gives back the file's name.
TEST_F(MediaClipOptionsWhilePlaying, TheClipsPageShowsItsFileAndRenamesItWhilePlaying)
{
    startPlaying();
    engine()->selectionManager()->selectMediaClip(clip, 5);
    QCoreApplication::processEvents();
    MediaClipPropertiesWidget page(engine()->mediaClipPropertyModel());
    page.resize(320, 300);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.nameEdit()->text(), "");
    EXPECT_EQ(page.nameEdit()->placeholderText(), "stripes.mkv");
    const QStringList shown = {page.valueLabel(0)->text(), page.valueLabel(1)->text(), page.valueLabel(2)->text(),
                               page.valueLabel(3)->text()};
    EXPECT_EQ(shown, QStringList({"ffv1", "4x2", Tarnix::durationText(2000, 2, false, true), "25.00 fps"}));

    const int before = engine()->undoManager()->group()->activeStack()->index();
    page.nameEdit()->setFocus();
    page.nameEdit()->setText(QStringLiteral("Stripes"));
    QTest::keyClick(page.nameEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Archive::getObject<MediaClip>(clip, db)->name(), "Stripes");
    QString presetName;
    for (const auto &entry : engine()->presetLibrary()->entries())
        if (entry.uuid == Archive::getObject<MediaClip>(clip, db)->resourceId)
            presetName = entry.factory->name();
    EXPECT_EQ(presetName, "Stripes") << "the clip's preset is named after it";
    EXPECT_EQ(secondsPlayed("renamed"), std::vector<int>({0, 1, 0, 1, 0, 1}));
    shot(&page, "media_clip_page_renamed");

    undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(engine()->undoManager()->group()->activeStack()->index(), before);
    EXPECT_EQ(Archive::getObject<MediaClip>(clip, db)->name(), "");
    EXPECT_EQ(page.nameEdit()->text(), "");
}

} // namespace editing_while_simulated
