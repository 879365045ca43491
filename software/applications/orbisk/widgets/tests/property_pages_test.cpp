// The pixel grid and media pages on the offscreen platform: labels, ranges,
// what they send and when, the panel's tool bar order, the value formats,
// and a picture of each for the eye.

#include "orbisk/property_models/fixture_sampler_property_model.h"
#include "orbisk/property_models/media_clip_property_model.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/fixture_sampler_property_widget.h"
#include "orbisk/widgets/lumek_progressive_disclosure_button.h"
#include "orbisk/widgets/media_clip_properties_widget.h"
#include "orbisk/widgets/tests/translation_support.h"

#include "tarnix_widgets/delta_spin_box.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The real model, with the edits it is sent written down.
class RecordedSamplerModel : public FixtureSamplerPropertyModel
{
public:
    // Each edit is logged before the base model sees it, so `sent` holds the value exactly as the
    // page passed it, whether or not the model accepts it.
    bool setValue(int32_t id, const QVariant &value) override
    {
        sent.emplace_back(id, value);
        return FixtureSamplerPropertyModel::setValue(id, value);
    }
    std::vector<std::pair<int32_t, QVariant>> sent;
};

// Unlike the sampler recorder, this one never forwards an edit: it logs it and returns false. What
// the page shows therefore comes only from the valueChanged signals a test emits.
class RecordedMediaModel : public MediaClipPropertyModel
{
public:
    bool setValue(int32_t id, const QVariant &value) override
    {
        sent.emplace_back(id, value);
        return false;
    }
    Flags flags(int32_t id) const override
    {
        // `&&` binds tighter than `?:`, so DefaultValue is added for Name alone, and only while
        // `generated` is set. Every other id keeps the base model's flags.
        return id == Name && generated ? MediaClipPropertyModel::flags(id) | Flags(Flag(DefaultValue))
                                       : MediaClipPropertyModel::flags(id);
    }
    std::vector<std::pair<int32_t, QVariant>> sent;
    bool generated = false;
};

// Separators and actions without a text, such as a spacer widget, both come out as "|", so a
// caller can count entries but not tell these two apart.
QStringList toolBarTexts(QToolBar *bar)
{
    QStringList texts;
    for (QAction *action : bar->actions())
        texts << (action->isSeparator() || action->text().isEmpty() ? QStringLiteral("|") : action->text());
    return texts;
}

void snapshot(QWidget *widget, const QString &name)
{
    // The fixed size keeps pictures of different runs comparable, and the events are processed
    // before the grab so that the layout has settled.
    widget->resize(300, 360);
    widget->show();
    QApplication::processEvents();
    const QString folder = QDir::temp().filePath(QStringLiteral("orbisk_pages"));
    QDir().mkpath(folder);
    // This fails only when the picture cannot be written; how the page looks is left to the eye. A
    // later run overwrites a file of the same name.
    EXPECT_TRUE(widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace

TEST(SamplerPage, LabelsRangesAndTheToolBar)
{
    // The service lambdas capture these actions by reference. Being declared first, they are
    // destroyed last, after the model and the container that may still hold them.
    QAction commit(QStringLiteral("Commit")), cancel(QStringLiteral("Cancel"));
    FixtureSamplerPropertyServices services;
    services.commitAction = [&] { return &commit; };
    services.cancelAction = [&] { return &cancel; };
    RecordedSamplerModel model;
    // The services are handed over before the page and its container are built, so both actions
    // can be found whenever the tool bar is filled.
    model.setServices(services);
    auto *page = new FixtureSamplerPropertyWidget(&model);
    PropertiesContainerWidget container(page, PropertiesContainerWidget::Scrolling);
    auto *form = qobject_cast<QFormLayout *>(page->layout());
    ASSERT_NE(form, nullptr);
    QStringList labels;
    // Every form row needs a QLabel in its label role, since the cast result is used directly. The
    // row order is part of the check.
    for (int row = 0; row < form->rowCount(); ++row)
        labels << qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget())->text();
    EXPECT_EQ(labels, (QStringList{"Rows", "Columns", "Angle"}));
    for (QSpinBox *box : {page->rowsBox(), page->columnsBox()}) {
        EXPECT_EQ(box->minimum(), 1);
        EXPECT_EQ(box->maximum(), 1000);
        // Nothing open: the minimum with an empty text.
        EXPECT_TRUE(box->text().isEmpty());
    }
    // cleanText() leaves out any prefix and suffix, so a box that shows nothing but its unit
    // counts as empty too.
    EXPECT_TRUE(page->angleBox()->text().isEmpty() || page->angleBox()->cleanText().isEmpty());
    // Commit and cancel at the left, best fit at the right edge.
    const QStringList bar = toolBarTexts(container.toolBar());
    // An assertion, because the indexing below needs all four entries. Entry 2 is whatever
    // separates the left group from the right one, and is not compared.
    ASSERT_EQ(bar.size(), 4);
    EXPECT_EQ(bar[0], QStringLiteral("Commit"));
    EXPECT_EQ(bar[1], QStringLiteral("Cancel"));
    EXPECT_EQ(bar[3], QStringLiteral("Best fit"));
    snapshot(&container, QStringLiteral("sampler_page"));
}

TEST(SamplerPage, StepsAndLeavingTheBoxBothSend)
{
    RecordedSamplerModel model;
    FixtureSamplerPropertyWidget page(&model);
    // The page must be shown before the rows box can take the focus.
    page.show();
    QSpinBox *rows = page.rowsBox();
    rows->setFocus();
    // The box starts at its minimum of 1 with an empty text, so the typed 3 reads as 3 and not as
    // 13.
    QTest::keyClicks(rows, QStringLiteral("3"));
    ASSERT_EQ(model.sent.size(), 1u) << "typed: sent at once";
    EXPECT_EQ(model.sent[0].first, FixtureSamplerPropertyModel::Rows);
    EXPECT_EQ(model.sent[0].second.toUInt(), 3u);
    QTest::keyClick(rows, Qt::Key_Up);
    ASSERT_EQ(model.sent.size(), 2u) << "a step: sent at once";
    EXPECT_EQ(model.sent[1].second.toUInt(), 4u);
    QTest::keyClick(rows, Qt::Key_Return);
    // Only a lower bound: Return has to send at least once more, and how often is left open. The
    // last value must still be the 4 reached by the step up from 3.
    ASSERT_GE(model.sent.size(), 3u) << "finished: sent again";
    EXPECT_EQ(model.sent.back().second.toUInt(), 4u);
    // Typed beyond the range: held at the top.
    rows->selectAll();
    // The digits arrive one by one: 5, 50, 500, then 5000. Whether the last digit is refused and
    // 500 stays, or the number is held at 1000, the check passes.
    QTest::keyClicks(rows, QStringLiteral("5000"));
    EXPECT_LE(rows->value(), 1000);
    model.sent.clear();
    // A value set from code is sent as well, not just one typed by the user. The log was cleared
    // first, so an earlier rows edit cannot satisfy the check.
    page.columnsBox()->setValue(12);
    ASSERT_FALSE(model.sent.empty());
    // The cast gives the id the type of the recorded pairs, so the two can be compared.
    EXPECT_EQ(model.sent.back(), std::make_pair(int32_t(FixtureSamplerPropertyModel::Columns), QVariant(12u)));
    // A turn to the left arrives signed; the model makes it 270.
    model.sent.clear();
    page.angleBox()->setValue(-90);
    ASSERT_FALSE(model.sent.empty());
    // The page does no wrapping of its own: -90 is what reaches setValue(), and normalisedAngle()
    // then adds a full turn, -90 + 360 = 270.
    EXPECT_EQ(model.sent.back().second.toInt(), -90);
    EXPECT_EQ(FixtureSamplerPropertyModel::normalisedAngle(model.sent.back().second), 270.0);
}

TEST(MediaPage, FormatsNamesAndTheDisclosedMetaData)
{
    RecordedMediaModel model;
    auto *page = new MediaClipPropertiesWidget(&model);
    PropertiesContainerWidget container(page, PropertiesContainerWidget::Scrolling);
    EXPECT_TRUE(page->disclosureButton()->isChecked()) << "starts with the metadata shown";
    // Both formatters are static and can be checked without a clip. The bitrate comes in
    // thousands: 8000 / 1000 gives 8.00 Mbps.
    EXPECT_EQ(MediaClipPropertiesWidget::frameRateText(25), QStringLiteral("25.00 fps"));
    EXPECT_EQ(MediaClipPropertiesWidget::bitrateText(8000), QStringLiteral("8.00 Mbps"));

    // The signals are emitted by hand in place of an opened clip, and the page has to fill its
    // fields from the id and value they carry.
    Q_EMIT model.valueChanged(MediaClipPropertyModel::Name, QStringLiteral("Sunrise"));
    Q_EMIT model.valueChanged(MediaClipPropertyModel::Format, QStringLiteral("h264"));
    Q_EMIT model.valueChanged(MediaClipPropertyModel::Resolution, QStringLiteral("1920x1080"));
    // 90500 ms is 1 minute 30.5 seconds, hence the "1:30" looked for below. Searching for a part
    // of the text leaves the format of the half second open.
    Q_EMIT model.valueChanged(MediaClipPropertyModel::Duration, QVariant::fromValue(std::chrono::milliseconds(90500)));
    Q_EMIT model.valueChanged(MediaClipPropertyModel::FrameRate, 25.0);
    Q_EMIT model.valueChanged(MediaClipPropertyModel::Bitrate, 8000.0);
    EXPECT_EQ(page->nameEdit()->text(), QStringLiteral("Sunrise"));
    // The value labels are indexed by row: 0 format, 1 resolution, 2 duration, 3 frame rate, 4
    // bitrate. The name has an editor of its own and is not counted.
    EXPECT_EQ(page->valueLabel(0)->text(), QStringLiteral("h264"));
    EXPECT_EQ(page->valueLabel(1)->text(), QStringLiteral("1920x1080"));
    EXPECT_FALSE(page->valueLabel(2)->text().isEmpty());
    EXPECT_TRUE(page->valueLabel(2)->text().contains(QStringLiteral("1:30"))) << page->valueLabel(2)->text().toStdString();
    EXPECT_EQ(page->valueLabel(3)->text(), QStringLiteral("25.00 fps"));
    EXPECT_EQ(page->valueLabel(4)->text(), QStringLiteral("8.00 Mbps"));
    // A duration of another type is converted, 0 when it cannot be.
    Q_EMIT model.valueChanged(MediaClipPropertyModel::Duration, QStringLiteral("soon"));
    EXPECT_FALSE(page->valueLabel(2)->text().contains(QStringLiteral("1:30")));
    // Without this rule each refresh would come back to the model as an edit of the user's.
    EXPECT_TRUE(model.sent.empty()) << "showing a value never sends it";
    snapshot(&container, QStringLiteral("media_page_one_clip"));

    // Two clips of different names: an empty editor; a typed name goes back once.
    Q_EMIT model.valueChanged(MediaClipPropertyModel::Name, QVariant());
    EXPECT_TRUE(page->nameEdit()->text().isEmpty());
    snapshot(&container, QStringLiteral("media_page_two_clips"));
    page->nameEdit()->setFocus();
    QTest::keyClicks(page->nameEdit(), QStringLiteral("Both"));
    QTest::keyClick(page->nameEdit(), Qt::Key_Return);
    // Four letters and Return give exactly one edit, so the name is sent when it is finished and
    // not with each key.
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0], std::make_pair(int32_t(MediaClipPropertyModel::Name), QVariant(QStringLiteral("Both"))));

    // A generated name is the placeholder over an empty text.
    model.generated = true;
    // The flag is set before the signal, so a page that asks for the flags while handling the new
    // name already finds DefaultValue there.
    Q_EMIT model.valueChanged(MediaClipPropertyModel::Name, QStringLiteral("clip.mp4"));
    EXPECT_TRUE(page->nameEdit()->text().isEmpty());
    EXPECT_EQ(page->nameEdit()->placeholderText(), QStringLiteral("clip.mp4"));
    EXPECT_EQ(toolBarTexts(container.toolBar()).back(), QStringLiteral("Delete"));
}

// A real translation built by lrelease: both pages relabel themselves, keep
// what they show and send nothing back; without it the source texts return.
TEST(PropertyPages, ALanguageChangeRelabelsTheSamplerAndMediaPagesSilently)
{
    // Declared before the translator and so destroyed after it: the folder exists for as long as
    // the translation is in use.
    QTemporaryDir folder;
    // The sampler labels are looked up in the QWidget context and the media labels in their own
    // class's. "Format" is left out so that the fallback to the source text can be checked.
    const auto translator = orbisk_test::compiledTranslation(folder, R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context><name>QWidget</name>
<message><source>Rows</source><translation>Lignes</translation></message>
<message><source>Columns</source><translation>Colonnes</translation></message>
<message><source>Angle</source><translation>Orientation</translation></message>
</context>
<context><name>MediaClipPropertiesWidget</name>
<message><source>Name</source><translation>Nom</translation></message>
<message><source>Resolution</source><translation>R&#xe9;solution</translation></message>
<message><source>Frame rate</source><translation>Images par seconde</translation></message>
<message><source>Meta data</source><translation>M&#xe9;tadonn&#xe9;es</translation></message>
</context>
</TS>
)");
    ASSERT_NE(translator, nullptr);

    // Both models are declared before the window, so the window and the pages it owns are
    // destroyed while the models still exist.
    RecordedSamplerModel sampler;
    RecordedMediaModel media;
    // One window: a second one would take the focus and the rows box would
    // send on leaving, as it should.
    QWidget window;
    auto *samplerPage = new FixtureSamplerPropertyWidget(&sampler, &window);
    auto *mediaPage = new MediaClipPropertiesWidget(&media, &window);
    auto *pages = new QHBoxLayout(&window);
    pages->addWidget(samplerPage);
    pages->addWidget(mediaPage);
    window.show();
    Q_EMIT media.valueChanged(MediaClipPropertyModel::Name, QStringLiteral("Sunrise"));
    Q_EMIT media.valueChanged(MediaClipPropertyModel::FrameRate, 25.0);
    // QLineEdit emits textEdited for typing but not for setText(), so a count of 0 shows that
    // relabelling did not pass for user input.
    QSignalSpy edited(mediaPage->nameEdit(), &QLineEdit::textEdited);
    const int rows = samplerPage->rowsBox()->value();
    QCoreApplication::processEvents();
    // Anything sent while the window was shown and took the focus is dropped here. The media log
    // is not cleared, so its check below also covers the two values shown above.
    sampler.sent.clear();

    QCoreApplication::installTranslator(translator.get());
    // The language change reaches the widgets through the event loop, so the labels may be read
    // only after this.
    QCoreApplication::processEvents();
    const QStringList samplerLabels = orbisk_test::labelTexts(samplerPage);
    for (const char *text : {"Lignes", "Colonnes", "Orientation"})
        EXPECT_TRUE(samplerLabels.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(samplerLabels.contains(QStringLiteral("Rows")));
    const QStringList mediaLabels = orbisk_test::labelTexts(mediaPage);
    for (const char *text : {"Nom", "R\u00e9solution", "Images par seconde", "M\u00e9tadonn\u00e9es"})
        EXPECT_TRUE(mediaLabels.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(mediaLabels.contains(QStringLiteral("Format"))) << "untranslated stays";
    EXPECT_EQ(mediaPage->disclosureButton()->text(), QString::fromUtf8("M\u00e9tadonn\u00e9es"));
    EXPECT_EQ(mediaPage->nameEdit()->text(), QStringLiteral("Sunrise"));
    EXPECT_EQ(mediaPage->valueLabel(3)->text(), QStringLiteral("25.00 fps"));
    // Compared with the value read before the translator was installed, so the check does not
    // depend on what an empty page shows.
    EXPECT_EQ(samplerPage->rowsBox()->value(), rows);
    EXPECT_TRUE(sampler.sent.empty());
    EXPECT_TRUE(media.sent.empty());
    EXPECT_EQ(edited.count(), 0);

    // Removing the translator sends a second language change, and also keeps the French texts out
    // of tests that run later in the same process.
    QCoreApplication::removeTranslator(translator.get());
    QCoreApplication::processEvents();
    EXPECT_TRUE(orbisk_test::labelTexts(samplerPage).contains(QStringLiteral("Rows")));
    EXPECT_TRUE(orbisk_test::labelTexts(mediaPage).contains(QStringLiteral("Frame rate")));
    EXPECT_EQ(mediaPage->disclosureButton()->text(), QStringLiteral("Meta data"));
}
