// The tag-set page in a small wizard over a real project, with editors of a
// few kinds registered: which areas show, the titles and undo text from the
// names, the Finish check with its message, a second editor of a kind.
#include "engine_edit_steps.h"
#include "tag_set_fixtures.h"

#include "orbisk/helpers/configure_tags/configure_tag_set_page.h"
#include "orbisk/helpers/configure_tags/configure_tag_set_widget.h"
#include "orbisk/helpers/configure_tags/form_component.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_gui/operations/tag_set_builder.h"
#include "lx_objects/display_names.h"
#include "lx_objects/tag_set.h"

#include "tarnix_widgets/input/segmented_control.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// An editor of one kind that records what the page asks of it.
class KindEditor : public ConfigureTagSetWidget
{
public:
    KindEditor(LumekAppEngine *engine, TagSet::Type kind) : ConfigureTagSetWidget(engine), m_kind(kind) {}
    TagSet::Type tagSetKind() const override { return m_kind; }
    bool isValid() const override { return valid; }
    bool validateForCommit() override { return commitOk; }
    QPair<QString, QString> validationMessage() const override { return message; }
    void deactivate() override { ++deactivated; }
    void setTagSet(Archive::ObjectId id) override { shown = id; }
    void loadTagSet(Archive::ObjectId) override { ++loads; }

    // The test sets these three to choose what the editor answers when the page asks. The defaults
    // let everything pass, so a test changes only the answer it is about.
    bool valid = true;
    bool commitOk = true;
    QPair<QString, QString> message;
    Archive::ObjectId shown = Archive::INVALID_OBJECT;
    int loads = 0;
    int deactivated = 0;

private:
    TagSet::Type m_kind;
};

// Puts the page second in a two-page wizard, behind a plain start page. SetUp registers editors
// but shows no tag set: a test makes one with makeSet() and hands it to show(), which also moves
// the wizard to the page. The editor pointers are borrowed, as the page owns the editors.
class TagSetPage : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        engine()->gui()->resize(1280, 800);
        engine()->gui()->show();
        QCoreApplication::processEvents();
        wizard = new HelperWidget;
        start = new HelperPage(wizard);
        page = new ConfigureTagSetPage(wizard, engine());
        wizard->addPage(0, start);
        start->setButtonMask(HelperButton::Next | HelperButton::Cancel);
        wizard->addPage(1, page);
        page->setButtonMask(HelperButton::Back | HelperButton::Finish | HelperButton::Cancel);
        // Between them the editors cover each layout: Occupancy has properties only, TypeOfDay
        // tags only and DayNight both. Custom and Season stay without an editor, which the tests
        // rely on.
        occupancy = add(false, TagSet::Occupancy);
        dayNightTags = add(true, TagSet::DayNight);
        dayNightProperties = add(false, TagSet::DayNight);
        typeOfDay = add(true, TagSet::TypeOfDay);
        ASSERT_TRUE(wizard->start());
        wizard->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp fails, so the wizard may not exist yet;
        // deleting null does nothing. The wizard goes before the project its page works on is
        // closed.
        delete wizard.data();
        engine()->gui()->hide();
        ShellTest::closeProjectUnsaved();
    }
    KindEditor *add(bool tags, TagSet::Type kind)
    {
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. It
        // stays usable only until the page lets go of the editor, for instance when another of the
        // same kind and area is added.
        auto editor = std::make_unique<KindEditor>(engine(), kind);
        KindEditor *raw = editor.get();
        if (tags)
            page->addTagsWidget(std::move(editor));
        else
            page->addPropertiesWidget(std::move(editor));
        return raw;
    }
    Archive::ObjectId makeSet(quint8 kind) { return ShellTest::committedTagSet(kind, nullptr); }
    // The set is given before the page is entered. On a later call the page is already current, so
    // the set changes in place. A failed assertion here leaves only this helper, not the test that
    // called it.
    void show(Archive::ObjectId set)
    {
        page->setTagSet(set);
        if (wizard->currentPage() != page) {
            ASSERT_TRUE(wizard->setCurrentPage(1));
        }
        QCoreApplication::processEvents();
    }
    QPushButton *button(const char *name) const
    {
        return wizard->findChild<QPushButton *>(QLatin1String(name));
    }

    QPointer<HelperWidget> wizard;
    HelperPage *start = nullptr;
    ConfigureTagSetPage *page = nullptr;
    KindEditor *occupancy = nullptr, *dayNightTags = nullptr, *dayNightProperties = nullptr,
               *typeOfDay = nullptr;
};

// Properties alone hide the switch on the Properties area; both areas show
// it on Tags; the titles and undo text come from the kind and the name.
TEST_F(TagSetPage, TheAreasAndTitlesFollowTheKind)
{
    const Archive::ObjectId occupied = makeSet(TagSet::Occupancy);
    show(occupied);
    EXPECT_EQ(page->currentPropertiesEditor(), occupancy);
    EXPECT_EQ(page->currentTagsEditor(), nullptr);
    EXPECT_EQ(occupancy->shown, occupied);
    // isHidden() asks whether the switch itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(page->areaSwitch()->isHidden());
    EXPECT_EQ(page->areaStack()->currentIndex(), ConfigureTagSetPage::PropertiesArea);
    EXPECT_EQ(page->titleLabel()->text(),
              QStringLiteral("Configure the %1 tag set")
                  .arg(DisplayNames::tagSetKindName(TagSet::Occupancy).toLower()));
    EXPECT_EQ(button("finishButton")->text(), "Commit");

    const Archive::ObjectId dayNight = makeSet(TagSet::DayNight);
    show(dayNight);
    EXPECT_EQ(page->currentTagsEditor(), dayNightTags);
    EXPECT_EQ(page->currentPropertiesEditor(), dayNightProperties);
    EXPECT_FALSE(page->areaSwitch()->isHidden());
    // The occupancy set had left the page on its Properties area, so this also shows that the
    // switch goes back to Tags for a set with both.
    EXPECT_EQ(page->areaSwitch()->currentIndex(), ConfigureTagSetPage::TagsArea);
    EXPECT_EQ(page->areaSwitch()->segments().size(), 2);

    // An unnamed custom set shows its display name as placeholder only.
    const Archive::ObjectId custom = makeSet(TagSet::Custom);
    {
        // The name is cleared in an edit of its own, committed before show(), so that the display
        // name read below is the one an unnamed set gets.
        Archive::EditTransaction edit(0);
        Archive::editObject<TagSet>(custom, 0)->id.setName(QString());
        edit.commit();
    }
    show(custom);
    const QString display = DisplayNames::tagSetName(qint32(custom));
    EXPECT_TRUE(page->nameComponent()->control()->text().isEmpty());
    EXPECT_EQ(page->nameComponent()->control()->placeholderText(), display);
    EXPECT_EQ(page->undoManager()->undoText, QStringLiteral("Configure %1").arg(display.toLower()));
    EXPECT_TRUE(page->areaSwitch()->isHidden()) << "no editor of the custom kind here";
    EXPECT_TRUE(
        engine()->gui()->grab().save(ShellTest::shotPath("tag_set_page_custom") + QStringLiteral(".png")));

    // Renamed through a command: the field and the undo text follow.
    page->nameComponent()->control()->setText(QStringLiteral("Foyer"));
    // setText() does not emit editingFinished, which a line edit sends on Return or on losing
    // focus, so the test emits it by hand.
    emit page->nameComponent()->control()->editingFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->undoManager()->undoText, "Configure foyer");
    EXPECT_EQ(page->nameComponent()->control()->text(), "Foyer");
}

// isComplete and Finish ask the current editors; a failing Tags editor's
// message is shown with "Ok" and the page stays.
TEST_F(TagSetPage, FinishChecksTheEditorsFirst)
{
    const Archive::ObjectId days = makeSet(TagSet::TypeOfDay);
    show(days);
    ASSERT_EQ(page->currentTagsEditor(), typeOfDay);
    EXPECT_TRUE(page->isComplete());
    typeOfDay->valid = false;
    EXPECT_FALSE(page->isComplete());
    typeOfDay->valid = true;

    typeOfDay->commitOk = false;
    typeOfDay->message = {QStringLiteral("Unassigned days"),
                          QStringLiteral("All days must have an assigned tag.")};
    QString title, pressed;
    // Context object of the timers: once it is destroyed, a pending one no longer fires into the
    // locals captured by reference.
    QObject guard;
    // Looks for a visible message every 10 ms and re-arms itself until one is found or the tries
    // run out. Starting from 500 that is 501 looks, about five seconds; after that the title stays
    // empty and the check below fails.
    std::function<void(int)> answer = [&](int tries) {
        // tries is captured by value because the parameter is gone by the time the timer fires.
        QTimer::singleShot(10, &guard, [&, tries] {
            for (auto *overlay : wizard->findChildren<LumekMessageOverlayDialog *>())
                if (overlay->isVisible()) {
                    title = overlay->header()->title();
                    for (QAbstractButton *b : overlay->buttonBox()->buttons()) {
                        // The text is read before the click, which may close the dialog.
                        pressed = b->text();
                        QTest::mouseClick(b, Qt::LeftButton);
                    }
                    return;
                }
            if (tries > 0)
                answer(tries - 1);
        });
    };
    // Armed before the click, so the message can be answered from an event loop running inside
    // click().
    answer(500);
    button("finishButton")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(title, "Unassigned days");
    EXPECT_EQ(pressed, "Ok");
    EXPECT_TRUE(wizard->isVisible()) << "the page stays";
    EXPECT_EQ(page->currentTagsEditor(), typeOfDay);

    typeOfDay->commitOk = true;
    button("finishButton")->click();
    QCoreApplication::processEvents();
    // The count covers both clicks, so one means the refused Finish did not deactivate the editor.
    EXPECT_EQ(typeOfDay->deactivated, 1);
    EXPECT_EQ(page->currentTagsEditor(), nullptr);
}

// A second editor of a kind takes the first's place; the first is deleted
// later, not at once. A tag set of another kind leaves an editor alone.
TEST_F(TagSetPage, ASecondEditorOfAKindReplacesTheFirst)
{
    // The QPointer turns null on deletion, whereas occupancy keeps its old address and must not be
    // used after that.
    QPointer<KindEditor> first = occupancy;
    KindEditor *second = add(false, TagSet::Occupancy);
    EXPECT_TRUE(first) << "deleted later";
    // processEvents() does not run a deferred delete posted at the same event loop level, so it is
    // sent explicitly; the null receiver means every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    const Archive::ObjectId occupied = makeSet(TagSet::Occupancy);
    show(occupied);
    EXPECT_EQ(page->currentPropertiesEditor(), second);

    const Archive::ObjectId season = makeSet(TagSet::Season);
    // The season set does not match the editor's kind, so the occupancy set stays assigned.
    second->assignTagSet(season);
    EXPECT_EQ(second->tagSetId, occupied);
    // An invalid id is ignored as well and does not clear the assignment.
    second->assignTagSet(Archive::INVALID_OBJECT);
    EXPECT_EQ(second->tagSetId, occupied);
}

} // namespace
