// Counted texts through the program's compiled-in en-GB translation: what
// the user reads for one and for several, and that the translation source
// holds the forms of every counted text in the code.

#include "shell_test_support.h"

#include "orbisk/shell/lumek_app.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_objects/display_names.h"
#include "scheduling/views/event_summary_model.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The path is built from the source folder given at compile time. The gathering test works on a
// copy of this file, so the script never rewrites the one in the source tree.
const QString committedTs =
    QStringLiteral(TIRNEL_SOURCE_DIR "/software/applications/orbisk/shell/i18n/lumek_app_en-GB.ts");

struct CountedMessage
{
    // True when the message is marked as taking a count, which is what makes Qt choose between its
    // forms by number.
    bool numerus = false;
    // True only when the translation element has no type attribute, so an entry marked unfinished
    // or obsolete counts as not finished.
    bool finished = false;
    QStringList forms;
};

// Messages by context and source text.
QMap<QString, CountedMessage> readTs(const QString &path)
{
    // The key is context, a bar, then source text. A later message with the same context and
    // source replaces the earlier one.
    QMap<QString, CountedMessage> messages;
    QFile file(path);
    // A file that cannot be opened gives an empty map, which the caller has to check for. Broken
    // XML ends the loop below early and returns the messages read so far.
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    // The context is kept from one message to the next, because its name comes once, ahead of all
    // the messages in it.
    QString context, source;
    CountedMessage message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("message")) {
                // Starts afresh so that the forms of the message before are not added to this one.
                message = CountedMessage();
                message.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                message.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            } else if (xml.name() == QLatin1String("numerusform")) {
                message.forms << xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // Stored at the closing tag, when the source, the translation state and all the forms
            // have been read.
            messages.insert(context + QLatin1Char('|') + source, message);
        }
    }
    return messages;
}

} // namespace

TEST(PluralTexts, TheProgramShowsOneAndSeveral)
{
    LumekApp &app = ShellTest::app();
    // A language-change test of the run may have left its own translation.
    app.setLanguage(QStringLiteral("en-GB"));
    using Scheduling::EventSummaryModel;
    struct Case
    {
        const char *name;
        QString shown;
        const char *expected;
    };
    // The durations are in seconds: 86400 + 3600 + 60 + 1 = 90061 must give one of each unit, and
    // 191430 gives 2 days, 5 hours, 10 minutes and 30 seconds. In the capacity texts the first
    // argument picks the kind of object and the second is the count that decides the form.
    const Case cases[] = {
        {"one fixture left", DisplayNames::remainingCapacityMessage(2, 1),
         "You can only create 1 more fixture in this project."},
        {"fixtures left", DisplayNames::remainingCapacityMessage(2, 3),
         "You can only create 3 more fixtures in this project."},
        {"irregular plural", DisplayNames::remainingCapacityMessage(21, 2),
         "You can only create 2 more power supplies in this project."},
        {"none left", DisplayNames::remainingCapacityMessage(47, 0), "You cannot create any more tags in this project."},
        {"one asked for", capacityMessage(6, 1), "There is insufficient capacity to create the scene."},
        {"several asked for", capacityMessage(6, 4), "There is insufficient capacity to create the scenes."},
        {"one of each unit", EventSummaryModel::durationText(86400 + 3600 + 60 + 1),
         "After 1 day, 1 hour, 1 minute and 1 second"},
        {"several of each unit", EventSummaryModel::durationText(2 * 86400 + 5 * 3600 + 10 * 60 + 30),
         "After 2 days, 5 hours, 10 minutes and 30 seconds"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.shown.toStdString(), c.expected) << c.name;
}

// Every text in the code that counts with "(s)" reaches the translation
// source as a counted text with both English forms: the gathering finds it
// and someone gave it its forms.
TEST(PluralTexts, TheTranslationSourceHoldsEveryCountedText)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString ts = folder.filePath(QStringLiteral("gathered.ts"));
    ASSERT_TRUE(QFile::copy(committedTs, ts));
    // Its notes on the code go to the failure message only.
    QProcess update;
    // Error output joins the normal output, so that one read gives the whole story when the script
    // fails.
    update.setProcessChannelMode(QProcess::MergedChannels);
    update.start(QStringLiteral("bash"), {QStringLiteral(TIRNEL_SOURCE_DIR "/scripts/update-translations.sh"), ts});
    // Also fails when bash cannot be started, before an exit code is looked at.
    ASSERT_TRUE(update.waitForFinished(120000));
    ASSERT_EQ(update.exitCode(), 0) << update.readAll().toStdString();
    const QMap<QString, CountedMessage> gathered = readTs(ts);
    // Without this, an empty map would let the loop below pass without checking a single message.
    ASSERT_FALSE(gathered.isEmpty());

    // Keyed by source text alone, because a literal found in the code later carries no context.
    QMap<QString, QString> countedSources;
    for (auto it = gathered.cbegin(); it != gathered.cend(); ++it) {
        // Takes everything after the first bar, so a source with bars of its own stays whole:
        // "Ctx|a|b" gives "a|b".
        const QString source = it.key().section(QLatin1Char('|'), 1);
        if (!source.contains(QLatin1String("(s)")) && !source.contains(QLatin1String("%n")))
            continue;
        countedSources.insert(source, it.key());
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_TRUE(it->numerus) << "counted, so it needs a count";
        EXPECT_TRUE(it->finished);
        // English has two forms, one for a count of 1 and one for the rest. A wrong number ends
        // the test here.
        ASSERT_EQ(it->forms.size(), 2);
        for (const QString &form : it->forms) {
            EXPECT_FALSE(form.isEmpty());
            // A form that still has "(s)" is the source text copied over, not a real singular or
            // plural.
            EXPECT_FALSE(form.contains(QLatin1String("(s)"))) << form.toStdString();
        }
    }

    // The literals of the code that the gathering must have found.
    const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*\(s\)(?:[^"\\\n]|\\.)*)")re"));
    // The slashes on both sides match whole folder names only: "/tests/" is skipped, "/my_tests/"
    // is searched.
    const QRegularExpression skipped(QStringLiteral("/(tests|fuzz|benchmarks|crash_monitor|crash_reporter)/"));
    QDirIterator files(QStringLiteral(TIRNEL_SOURCE_DIR "/software"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    int literals = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        if (skipped.match(path).hasMatch())
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(text); match.hasNext();) {
            // The text between the quotes, with its escapes as written in the code.
            const QString found = match.next().captured(1);
            ++literals;
            EXPECT_TRUE(countedSources.contains(found)) << found.toStdString() << " in " << path.toStdString();
        }
    }
    // Guards against a search that finds nothing and so passes. Repeated literals count each time.
    EXPECT_GT(literals, 50);
}
