// The patch page's usage line over a real project's patch, through a real
// translation with English plural forms.

#include "orbisk/appengine/online_notification_monitor.h"
#include "orbisk/commands/tests/commands_test_support.h"
#include "orbisk/widgets/patch_usage_widget.h"

#include "lx_objects/controller.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

using namespace CommandsTestSupport;

// Translation source for lrelease. The context name and source strings must equal those the widget
// looks up, or the lookup falls back to the untranslated text. The first form is the singular and
// the second the plural, and the added word DMX shows in the results whether the translation was
// used.
const char *const PluralForms = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>PatchUsageWidget</name>
    <message numerus="yes">
        <source>Used %1 of %n channel(s) (%2%)</source>
        <translation><numerusform>Used %1 of %n DMX channel (%2%)</numerusform><numerusform>Used %1 of %n DMX channels (%2%)</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Used %n channel(s)</source>
        <translation><numerusform>Used %n DMX channel</numerusform><numerusform>Used %n DMX channels</numerusform></translation>
    </message>
</context>
</TS>
)";

// Compiles the strings above into a temporary folder and installs them for the time of each test,
// on top of the project that the base class sets up. The lrelease tool has to be on the path.
class PatchUsageText : public CommandsProject
{
protected:
    void SetUp() override
    {
        CommandsProject::SetUp();
        ASSERT_TRUE(folder.isValid());
        QFile ts(folder.filePath(QStringLiteral("usage_en.ts")));
        ASSERT_TRUE(ts.open(QIODevice::WriteOnly));
        ts.write(PluralForms);
        // Closing flushes the text to disk before the other process reads it.
        ts.close();
        const QString qm = folder.filePath(QStringLiteral("usage_en.qm"));
        QProcess lrelease;
        lrelease.start(QStringLiteral("lrelease"), {ts.fileName(), QStringLiteral("-qm"), qm});
        ASSERT_TRUE(lrelease.waitForFinished(60000) && lrelease.exitCode() == 0)
            << lrelease.readAllStandardError().constData();
        ASSERT_TRUE(translator.load(qm));
        ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    }
    void TearDown() override
    {
        // The test may already have removed the translator. Qt then just returns false, so
        // removing it again does no harm.
        QCoreApplication::removeTranslator(&translator);
        CommandsProject::TearDown();
    }
    void setCapacity(quint32 channels)
    {
        committed([&] { Archive::editObject<Controller>(0, db)->setChannelCapacity(channels); });
    }

    QTemporaryDir folder;
    QTranslator translator;
};

TEST_F(PatchUsageText, UsedChannelsOfTheCapacityRoundedDown)
{
    PatchUsage usage(nullptr);
    PatchUsageWidget label(&usage, nullptr);
    EXPECT_TRUE(label.text().isEmpty()) << "no text before the first polish or report";
    // Sends the polish event without showing the label, which brings up its first text.
    label.ensurePolished();
    EXPECT_EQ(label.text(), QStringLiteral("Used 0 DMX channels")) << "no patch, no capacity";

    const Archive::ObjectId one = addChannelModel(20, {1});
    const Archive::ObjectId block = addChannelModel(21, {126});
    // The rows build on each other, since earlier patches stay. Two of three channels is 66.7
    // percent and gives 66, two of one gives 200 without a cap, and 2 plus 126 of 512 gives 25.
    // The plural follows the capacity when there is one, hence "2 of 1 DMX channel", and otherwise
    // the used count.
    const struct
    {
        quint32 capacity;
        std::vector<std::pair<Archive::ObjectId, qint32>> patches; // model, address
        const char *text;
    } cases[] = {
        {0, {{one, 0}}, "Used 1 DMX channel"},
        {3, {}, "Used 1 of 3 DMX channels (33%)"},
        {3, {{one, 1}}, "Used 2 of 3 DMX channels (66%)"},
        {1, {}, "Used 2 of 1 DMX channel (200%)"},
        {512, {{block, 100}}, "Used 128 of 512 DMX channels (25%)"},
    };
    // Counts on over the rows, so the fixtures get different numbers.
    quint32 number = 1;
    for (const auto &c : cases) {
        setCapacity(c.capacity);
        for (const auto &patch : c.patches)
            addFixture(patch.first, number++, patch.second);
        usage.refresh();
        EXPECT_EQ(label.text(), QString::fromLatin1(c.text));
    }

    // The text follows a language change, reading the counts it holds.
    QCoreApplication::removeTranslator(&translator);
    // The event is sent straight to the label, and refresh() is not called, so the counts come
    // from the last row.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&label, &change);
    EXPECT_EQ(label.text(), QStringLiteral("Used 128 of 512 channels (25%)")) << "the program's own en-GB forms";
}

} // namespace
