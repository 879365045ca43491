/*
 * Reads stream files made by a Python script and turns each object into one line of text. The
 * describe overloads build on each other, so a page's text contains those of its id and gradient.
 * A reader function per object type opens the file, checks that it was consumed to the end and
 * survives a round trip, and returns the text. The single test writes the files first and then
 * hands the readers to StreamWriterScript, keyed by strings such as page_.
 */
#include "lx_objects/bitmap_font.h"
#include "lx_objects/interface/interface_font.h"
#include "lx_objects/interface/interface_page.h"
#include "lx_objects/interface/interface_page_switcher.h"
#include "lx_objects/interface/new_interface_data.h"
#include "lx_objects/pixture_group.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"

#include "model_fixture.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include "stream_writer_script.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives the numbers in list order without sorting, so a changed order shows in the text; an empty
// list gives an empty string.
template <typename List> QString joined(const List &values, const char *separator = ",")
{
    QStringList parts;
    for (const auto &v : values)
        parts << QString::number(v);
    return parts.join(QLatin1String(separator));
}

QString describe(const UserObjectId &id)
{
    // A line break in a name is shown as a backslash and an n, which keeps the description on one
    // line.
    return QString("%1:%2").arg(id.number()).arg(QString(id.name()).replace("\n", "\\n"));
}

QString describe(const Gradient &g)
{
    // Only the name and the number of stops enter the text, not their colours or positions.
    return QString("%1/%2").arg(g.name()).arg(g.stops().size());
}

QString describe(const InterfacePage &p)
{
    // Qt reads two digits after the percent sign, so %10 is the tenth value and not %1 followed by
    // a zero. The navigation list uses semicolons because commas already separate the parts around
    // it.
    return QString("id=%1 ref=%2 text=%3 grad=%4 refs=%5,%6 mode=%7 controls=%8 used=%9 conf=%10 text2=%11 "
                   "nav=%12,%13,%14")
        .arg(describe(p.id))
        .arg(p.pageRef)
        .arg(p.pageText)
        .arg(describe(p.gradient))
        .arg(p.firstRef)
        .arg(p.secondRef)
        .arg(p.pageMode)
        .arg(joined(p.controlIds))
        .arg(p.usedObjectId)
        .arg(p.configurationId)
        .arg(p.pageText2)
        .arg(p.navigation.navigationFirst)
        .arg(p.navigation.navigationSecond)
        .arg(joined(p.navigation.navigationList, ";"));
}

QString describe(const InterfacePageSwitcher &s)
{
    // Packs the four switches into digits in this fixed order; a switcher with default settings
    // gives 1001.
    const QString flags = QString("%1%2%3%4")
                              .arg(int(s.showPageNames))
                              .arg(int(s.showTime))
                              .arg(int(s.showDate))
                              .arg(int(s.dateTimeAtEnd));
    return QString("id=%1 sw=%2,%3 pages=%4 conf=%5 grad=%6 opacity=%7 size=%8 font=%9 colours=%10,%11,%12 "
                   "flags=%13 formats=%14|%15 dtsize=%16")
        .arg(describe(s.id))
        .arg(s.switcherFirst)
        .arg(s.switcherSecond)
        .arg(joined(s.pageIds))
        .arg(s.configurationId)
        .arg(describe(s.backgroundGradient))
        .arg(s.backgroundOpacity)
        .arg(s.buttonFontSize)
        .arg(s.fontFamily)
        .arg(s.buttonTextColour)
        .arg(s.buttonHighlight)
        .arg(s.buttonHighlightOpacity)
        .arg(flags)
        .arg(s.timeFormat)
        .arg(s.dateFormat)
        .arg(s.dateTimeFontSize);
}

QString describe(const InterfaceFont &f)
{
    return QString("path=%1 number=%2 slot=%3 uuid=%4 name=%5")
        .arg(f.filePath)
        .arg(f.number)
        .arg(f.slot)
        .arg(f.resourceId.toString(QUuid::WithoutBraces))
        .arg(f.name);
}

QString describe(const PixtureGroup &g)
{
    return QString("id=%1 owner=%2 members=%3")
        .arg(describe(g.id))
        .arg(g.ownerNumber)
        .arg(joined(g.memberIds));
}

QString describe(const NewInterfacePageData &p)
{
    // Each button becomes a pair, so buttons {3, 40} and {4, 41} read 3:40;4:41.
    QStringList buttons;
    for (const NavigationButtonData &b : p.navigationButtons)
        buttons << QString("%1:%2").arg(b.button).arg(b.target);
    // Fields are told apart by position alone, so changing the order here changes every expected
    // text. Byte arrays are shown in hexadecimal, since they may hold zero bytes.
    return QStringList{p.name + ":" + QString::number(p.refA),
                       QString(p.dataA.toHex()),
                       QString::number(p.refB),
                       QString::number(int(p.flagA)),
                       p.text,
                       describe(p.background),
                       QString::number(p.refC),
                       QString::number(p.mode),
                       QString(p.dataB.toHex()),
                       p.textB,
                       QString::number(p.optionA),
                       QString::number(p.optionB),
                       QString::number(p.valueA),
                       QString::number(p.refD),
                       "ids=" + joined(p.ids),
                       "buttons=" + buttons.join(";")}
        .join(",");
}

QString describe(const NewInterfaceData &d)
{
    QStringList pages;
    for (const NewInterfacePageData &p : d.pages)
        pages << describe(p);
    return QString("name=%1 option=%2 numbers=%3,%4 texts=%5|%6|%7 pages=%8 ids=%9")
        .arg(d.name)
        .arg(d.option)
        .arg(d.numberA)
        .arg(d.numberB)
        .arg(d.textA, d.textB, d.textC)
        .arg(pages.join(";"))
        .arg(joined(d.ids));
}

// Shows the mask as a row of digits and the coverage as numbers. The pixels 0, 10, 20, 0, 0, 30
// give the mask 011001 and the coverage 10,20,30.
QString describe(quint16 code, const BitmapFont::Glyph &g)
{
    QString mask, coverage;
    const QByteArray pixels = g.pixels();
    for (char p : pixels)
        mask += p ? '1' : '0';
    return QString("%1:%2:%3,%4,%5:%6:%7")
        .arg(code)
        .arg(g.width)
        .arg(g.glyphMetricA)
        .arg(g.glyphMetricB)
        .arg(g.glyphMetricC)
        .arg(mask)
        .arg(joined(g.coverage));
}

QString describe(const BitmapFont &f)
{
    QStringList shown;
    // Prints only these codes, and only where the font has them; the total number of glyphs in the
    // text accounts for the others.
    for (quint16 code : {32, 33, 65, 66, 255}) {
        const auto it = f.glyphs.find(code);
        if (it != f.glyphs.end())
            shown << describe(code, it->second);
    }
    // Every glyph's mask covers exactly width times height pixels.
    for (const auto &entry : f.glyphs)
        EXPECT_EQ(entry.second.mask.size(), size_t(entry.second.width) * size_t(f.height)) << entry.first;
    return QString("height=%1 metrics=%2,%3 glyphs=%4 %5")
        .arg(f.height)
        .arg(f.metricA)
        .arg(f.metricB)
        .arg(f.glyphs.size())
        .arg(shown.join(" "));
}

template <typename T> QString readAndDescribePage(const QString &path)
{
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    T object;
    object.read(in);
    // Bytes left over would mean that the reader skipped something the file held. The checks here
    // cannot be ASSERTs, because those need a function returning void.
    EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
    // Whatever an old file held is written back in the current form unchanged.
    EXPECT_TRUE(ModelFixture::roundTrip(object) == object) << path.toStdString();
    return describe(object);
}

} // namespace

TEST(PagesOldStreams, VersionMatrixThroughRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The files must exist before checkAll runs, so a script that fails ends the test here.
    ASSERT_TRUE(StreamWriterScript::run("write_pages_streams.py", dir.path()));

    const StreamWriterScript::Readers readers = {
        {"page_", readAndDescribePage<InterfacePage>},     {"switcher_", readAndDescribePage<InterfacePageSwitcher>},
        {"font_", readAndDescribePage<InterfaceFont>},     {"group_", readAndDescribePage<PixtureGroup>},
        {"newif_", readAndDescribePage<NewInterfaceData>}, {"bitmap_", readAndDescribePage<BitmapFont>},
    };
    const int checked = StreamWriterScript::checkAll(dir.path(), readers);
    // The exact number guards against files that were not written or not matched by a reader,
    // since a run over no files would otherwise pass. It has to change when the script writes more
    // or fewer files.
    EXPECT_EQ(checked, 33);
}
