/*
 * Compares the compiled-in tables and constants with reviewed text tables, which goldenTable()
 * returns as rows of columns. The tests generally check the row count first, then look up the
 * constant that a row names and compare its value. Since the maps are read with at(), a row naming
 * an unknown constant throws and fails the test. Lookup functions are tested beside their tables,
 * including what they answer for values the table does not hold. Adding or changing an entry in
 * the code therefore means changing the reviewed table and the expected count here.
 */
#include "golden_table.h"

#include "lx_objects/enum_name_tables.h"
#include "lx_objects/presets/preset_templates.h"
#include "lx_objects/util/application_constants.h"
#include "lx_objects/util/fixture_library_constants.h"
#include "lx_objects/util/guidance_identifiers.h"
#include "lx_objects/util/startup_constants.h"
#include "lx_objects/util/time_entry_patterns.h"

#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace EnumNameTables;

// Each row holds a table label, a value and the expected name. Rows are counted per label on the
// way, and the counts then serve as the expected table sizes.
TEST(ConstantTables, EnumerationNamesMatchTheReviewedTables)
{
    // Keyed by the label that tableLabel() must return, so the map also ties each table to its
    // reviewed label.
    const std::map<QString, Table> tables = {
        {"XFade Path", XFadePath},     {"DVI Resolution String", DviResolution},
        {"Effect shape name", EffectShape}, {"Kind", Kind},
        {"Offset Style", OffsetStyle}, {"2D Skew Type", SkewType2D},
        {"Skew Direction", SkewDirection}, {"Skew Type", SkewType},
    };
    const auto rows = goldenTable("enum_name_tables.tsv");
    ASSERT_EQ(rows.size(), 74);
    std::map<QString, int> counts;
    for (const QStringList &row : rows) {
        ASSERT_EQ(row.size(), 3);
        const qint64 value = row[1].toLongLong();
        // These names are a plain array and not one of the Table values, so they are checked by
        // index and through their own lookup function, and skip the counting.
        if (row[0] == QLatin1String("TimecodeRateNames")) {
            EXPECT_EQ(TimecodeRateNames[value], row[2]);
            EXPECT_EQ(timecodeRateName(quint32(value)), row[2]);
            continue;
        }
        const auto it = tables.find(row[0]);
        // Has to stop here, because the next line dereferences the iterator.
        ASSERT_NE(it, tables.end()) << row[0].toStdString();
        EXPECT_STREQ(tableLabel(it->second), row[0].toLatin1().constData());
        EXPECT_EQ(name(it->second, value), row[2]) << row[0].toStdString() << " " << value;
        ++counts[row[0]];
    }
    for (const auto &t : tables) {
        // An entry added to the code without a reviewed row makes the sizes differ. A table with
        // no rows at all gets a count of 0 from the map and fails too.
        EXPECT_EQ(tableSize(t.second), counts[t.first]) << t.first.toStdString();
        // Every table ends with its catch-all, which answers values out of range either side.
        EXPECT_EQ(name(t.second, counts[t.first] - 1), QStringLiteral("Unknown"));
        // Probes just outside and far outside on both sides. With 5 rows the values are 5, 105, -1
        // and -200.
        for (qint64 outside : {qint64(counts[t.first]), qint64(counts[t.first]) + 100, qint64(-1), qint64(-200)})
            EXPECT_EQ(name(t.second, outside), QStringLiteral("Unknown")) << t.first.toStdString() << outside;
    }
}

TEST(ConstantTables, PaletteRoleNamesMatchTheReviewedTable)
{
    const auto rows = goldenTable("palette_role_names.tsv");
    ASSERT_EQ(rows.size(), 19);
    // Equal sizes, together with finding each row, keep an extra role in the code from going
    // unnoticed.
    ASSERT_EQ(PaletteRoleNames.size(), 19);
    for (const QStringList &row : rows)
        EXPECT_EQ(int(PaletteRoleNames.value(row[0], QPalette::NColorRoles)), row[1].toInt()) << row[0].toStdString();
}

TEST(ConstantTables, TimeEntryPatternsMatchTheReviewedTexts)
{
    const std::map<QString, QString> patterns = {
        {"ClockDurationPattern", ClockDurationPattern.pattern()},
        {"UnitDurationPattern", UnitDurationPattern.pattern()},
        {"TwelveHourTimePattern", TwelveHourTimePattern.pattern()},
        {"DurationInputPattern", DurationInputPattern.pattern()},
        {"TimeInputPattern", TimeInputPattern.pattern()},
    };
    const auto rows = goldenTable("time_entry_patterns.tsv");
    ASSERT_EQ(rows.size(), 5);
    for (const QStringList &row : rows) {
        EXPECT_EQ(patterns.at(row[0]), row[1]) << row[0].toStdString();
        // The third column repeats the length of the pattern, a second check on texts where a lost
        // backslash is easy to overlook.
        EXPECT_EQ(patterns.at(row[0]).size(), row[2].toInt()) << row[0].toStdString();
    }
    // An invalid pattern still returns its text, so comparing texts is not enough and each
    // expression is asked whether it compiled. Case sensitivity and syntax are not part of the
    // text either.
    for (const QRegExp *re : {&ClockDurationPattern, &UnitDurationPattern, &DurationInputPattern, &TimeInputPattern}) {
        EXPECT_TRUE(re->isValid());
        EXPECT_EQ(re->caseSensitivity(), Qt::CaseSensitive);
        EXPECT_EQ(re->patternSyntax(), QRegExp::RegExp);
    }
    // Checked apart from the loop because this one is a QRegularExpression, whose options are read
    // through a different interface.
    EXPECT_TRUE(TwelveHourTimePattern.isValid());
    EXPECT_EQ(TwelveHourTimePattern.patternOptions(), QRegularExpression::NoPatternOption);
}

TEST(ConstantTables, FixtureLibraryConstantsMatchTheReviewedTable)
{
    const std::map<QString, QString> values = {
        {"ColoursFilePath", ColoursFilePath},
        {"FunctionsFilePath", FunctionsFilePath},
        {"HueComponentsFilePath", HueComponentsFilePath},
        {"ManufacturersFilePath", ManufacturersFilePath},
        {"FixtureIndexPath", FixtureIndexPath},
        {"FixturesFolderName", FixturesFolderName},
        {"GobosFolderName", GobosFolderName},
        {"FixtureFileQuery", FixtureFileQuery},
        {"LastTwoPathPartsPattern", LastTwoPathPartsPattern.pattern()},
        {"CloudProvidersFilePath", CloudProvidersFilePath},
    };
    const auto rows = goldenTable("fixture_library_constants.tsv");
    // The expected count comes from the map, so a constant added to one side only fails here.
    ASSERT_EQ(rows.size(), int(values.size()));
    for (const QStringList &row : rows)
        EXPECT_EQ(values.at(row[0]), row[1]) << row[0].toStdString();
    EXPECT_EQ(LastTwoPathPartsPattern.pattern().size(), 19);
}

TEST(ConstantTables, GuidanceIdentifiersMatchTheReviewedTable)
{
    const std::map<QString, QUuid> ids = {
        {"AddFixtureSuggestion", AddFixtureSuggestion},
        {"AddSceneSuggestion", AddSceneSuggestion},
        {"AddSpaceSuggestion", AddSpaceSuggestion},
        {"AddTagSuggestion", AddTagSuggestion},
        {"PatchFixtureSuggestion", PatchFixtureSuggestion},
        {"ScheduleEventSuggestion", ScheduleEventSuggestion},
        {"TagSceneSuggestion", TagSceneSuggestion},
        {"AddFixtureWalkthrough", AddFixtureWalkthrough},
        {"AddSceneWalkthrough", AddSceneWalkthrough},
        {"AddSpaceWalkthrough", AddSpaceWalkthrough},
        {"AddTagWalkthrough", AddTagWalkthrough},
        {"GuiTourWalkthrough", GuiTourWalkthrough},
        {"PatchFixtureWalkthrough", PatchFixtureWalkthrough},
        {"ScheduleEventWalkthrough", ScheduleEventWalkthrough},
        {"TagSceneWalkthrough", TagSceneWalkthrough},
        {"ReleaseNotesAnnouncement", ReleaseNotesAnnouncement},
        {"SoftwareReleaseAnnouncement", SoftwareReleaseAnnouncement},
    };
    const auto rows = goldenTable("guidance_identifiers.tsv");
    ASSERT_EQ(rows.size(), 17);
    QSet<QUuid> distinct;
    for (const QStringList &row : rows) {
        const QUuid id = ids.at(row[0]);
        EXPECT_FALSE(id.isNull()) << row[0].toStdString();
        // QUuid prints lower case and the reviewed table is in upper case, hence the conversion.
        EXPECT_EQ(id.toString(QUuid::WithBraces).toUpper(), row[1]) << row[0].toStdString();
        distinct.insert(id);
    }
    // An identifier pasted twice would collapse in the set and leave fewer than 17.
    EXPECT_EQ(distinct.size(), 17);
    // Each suggestion offers the walkthrough of its own stem; nothing else offers one.
    for (const auto &entry : ids) {
        QString stem = entry.first;
        if (stem.endsWith(QLatin1String("Suggestion"))) {
            // Removing the ten letters turns AddSceneSuggestion into AddScene, and the map must
            // then hold AddSceneWalkthrough. A new suggestion therefore needs a walkthrough with
            // the same stem.
            stem.chop(int(qstrlen("Suggestion")));
            EXPECT_EQ(walkthroughForSuggestion(entry.second), ids.at(stem + QStringLiteral("Walkthrough")))
                << entry.first.toStdString();
        } else {
            // Walkthroughs and announcements passed in place of a suggestion give a null
            // identifier.
            EXPECT_TRUE(walkthroughForSuggestion(entry.second).isNull()) << entry.first.toStdString();
        }
    }
}

TEST(ConstantTables, ApplicationResourceNamesMatchTheReviewedTables)
{
    const std::map<QString, QString> values = {
        {"ThemeIconPrefix", ThemeIconPrefix},
        {"ThemeIconSuffix", ThemeIconSuffix},
        {"ArrayToolIconPrefix", ArrayToolIconPrefix},
        {"DefaultFontFamily", DefaultFontFamily},
        {"ProjectImagesProviderId", ProjectImagesProviderId},
        {"DarkThemeName", DarkThemeName},
        {"LightThemeName", LightThemeName},
        {"ListSeparator", ListSeparator},
        {"SuggestionKeyWord", SuggestionKeyWord},
        {"IgnoredKeyWord", IgnoredKeyWord},
        {"WalkthroughKeyWord", WalkthroughKeyWord},
        {"SeenKeyWord", SeenKeyWord},
        {"NewProjectFixturesGroup", NewProjectFixturesGroup},
    };
    const auto rows = goldenTable("application_resource_names.tsv");
    ASSERT_EQ(rows.size(), int(values.size()));
    for (const QStringList &row : rows)
        EXPECT_EQ(values.at(row[0]), row[1]) << row[0].toStdString();

    // The patterns are compared as a whole list, so their order counts as well as their text.
    QStringList patterns;
    for (const QStringList &row : goldenTable("media_file_patterns.tsv"))
        patterns.append(row[0]);
    ASSERT_EQ(patterns.size(), 18);
    EXPECT_EQ(MediaFilePatterns, patterns);

    const auto steps = goldenTable("timescale_steps.tsv");
    ASSERT_EQ(steps.size(), 18);
    // Stops before the loop, which indexes the steps by row number.
    ASSERT_EQ(TimescaleSteps.size(), size_t(18));
    // Order matters here because Timescale::chooseStep() takes the first step that is large
    // enough.
    for (int i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(TimescaleSteps[size_t(i)].first, steps[i][0].toLongLong()) << i;
        EXPECT_EQ(TimescaleSteps[size_t(i)].second, steps[i][1].toLongLong()) << i;
    }
}

// One parameter in the reviewed file's form: id,kind,fields...
QString encoded(const PresetTemplates::PropertyDescriptor &d)
{
    using namespace PresetTemplates;
    // The id and kind come first for each descriptor. std::get_if returns null unless the variant
    // holds the type asked for, so no more than one of the blocks below adds fields, and a
    // descriptor of another type stays at these two.
    QStringList f = {QString::number(propertyIdOf(d)), QString::number(kindOf(d))};
    if (const auto *c = std::get_if<ColourProperty>(&d))
        f << QString::number(c->flags);
    if (const auto *c = std::get_if<DiscreteProperty>(&d))
        for (const DiscreteOption &o : c->options)
            f << QString::number(o.value) + QLatin1Char('=') + QLatin1String(o.name);
    // QString::number gives a floating value six significant digits by default, so a smaller
    // difference does not show in the text.
    if (const auto *c = std::get_if<FloatingPointProperty>(&d))
        f << QString::number(c->minimum) << QString::number(c->maximum) << QString::number(c->singleStep)
          << QString::number(c->decimals);
    if (const auto *c = std::get_if<TimeProperty>(&d))
        f << QString::number(c->minimumMs) << QString::number(c->maximumMs);
    // A range of 0 to 10 that wraps adds "0,10,1" after the id and kind.
    if (const auto *c = std::get_if<UnsignedIntegerProperty>(&d))
        f << QString::number(c->minimum) << QString::number(c->maximum) << QString::number(c->wrapping ? 1 : 0);
    return f.join(QLatin1Char(','));
}

TEST(ConstantTables, EffectTemplatesMatchTheReviewedTable)
{
    using namespace PresetTemplates;
    const auto labels = goldenTable("preset_property_labels.tsv");
    ASSERT_EQ(labels.size(), 22);
    for (const QStringList &row : labels)
        EXPECT_EQ(propertyLabel(quint16(row[0].toUInt())), row[1]) << row[0].toStdString();
    // Ids without a label give an empty string: one just above the 22 labels and one at the top of
    // the 16-bit range.
    EXPECT_TRUE(propertyLabel(22).isEmpty());
    EXPECT_TRUE(propertyLabel(0xFFFF).isEmpty());

    const auto rows = goldenTable("preset_templates.tsv");
    ASSERT_EQ(rows.size(), 49);
    // Rows and templates are matched by position, so the order of the built-in list is part of
    // what is checked.
    ASSERT_EQ(builtInTemplates().size(), size_t(49));
    QSet<QUuid> ids;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList &row = rows[i];
        const BuiltInTemplate &entry = builtInTemplates()[size_t(i)];
        EXPECT_EQ(QLatin1String(entry.className), row[0]);
        const BuiltInTemplate *found = findBuiltInTemplate(entry.className);
        // Compares addresses, not contents: the lookup must return the element of the shared list
        // itself. A class name used twice would also fail, since one lookup cannot return both
        // entries.
        EXPECT_EQ(found, &entry);
        BuiltInPresetTemplate t(entry, QUuid::createUuid());
        // An empty second column marks a template without an identifier of its own. Only the entry
        // is checked for that, because the constructed object was also given a random id that
        // could not be predicted.
        if (row[1].isEmpty()) {
            EXPECT_TRUE(entry.identifier.isNull()) << row[0].toStdString();
        } else {
            EXPECT_EQ(t.identifier().toString(QUuid::WithBraces).toUpper(), row[1]) << row[0].toStdString();
            ids.insert(t.identifier());
        }
        QStringList params;
        for (const PropertyDescriptor &d : t.staticParameterList())
            params << encoded(d);
        // Parameters are joined with a bar, in list order, so a reordered parameter fails as
        // surely as a changed one.
        EXPECT_EQ(params.join(QLatin1Char('|')), row[2]) << row[0].toStdString();
    }
    // With 49 rows, 48 distinct identifiers leave room for a single template without one, as long
    // as no identifier is shared.
    EXPECT_EQ(ids.size(), 48);
    // An unknown class name gives null, so callers have to test the result before using it.
    EXPECT_EQ(findBuiltInTemplate("NoSuchPresetTemplate"), nullptr);
}

TEST(ConstantTables, AstronomicalEventNamesMatchTheReviewedTable)
{
    const auto rows = goldenTable("astronomical_event_names.tsv");
    ASSERT_EQ(rows.size(), 7);
    ASSERT_EQ(AstronomicalEventNames.size(), size_t(7));
    for (const QStringList &row : rows) {
        // The first column is the index into the table, so the rows may come in any order.
        const AstronomicalEventName &e = AstronomicalEventNames[row[0].toUInt()];
        EXPECT_EQ(e.name, row[1]);
        // The type is compared as a number, so renumbering the enumeration fails here even if the
        // names stay the same.
        EXPECT_EQ(int(e.type), row[2].toInt()) << row[1].toStdString();
    }
}

} // namespace
