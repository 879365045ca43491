#include "lx_objects/interface/new_interface_data.h"

#include "lx_objects/model_streams.h"
#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

using namespace ModelStreams;

void NewInterfacePageData::read(InStream &in)
{
    quint8 storedMode = 0;
    quint8 storedA = 0;
    quint8 storedB = 0;
    in >> name >> refA >> dataA >> refB >> flagA >> text;
    background.read(in);
    in >> refC >> storedMode >> dataB >> textB >> storedA >> storedB >> valueA >> refD;
    mode = storedMode;
    optionA = storedA;
    optionB = storedB;
    if (in.version() >= 440)
        readIdList(in, ids, "new page ids");
    else
        ids = readIdSet(in, "new page ids");

    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "new page navigation buttons");
    QVector<NavigationButtonData> buttons;
    buttons.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        quint8 button = 0;
        quint32 target = 0;
        in.beginTag(NavigationButtonData::TYPE_CODE);
        in >> button >> target;
        in.endTag(NavigationButtonData::TYPE_CODE);
        buttons.push_back({button, target});
    }
    in.endTag(VECTOR_TAG);
    navigationButtons = std::move(buttons);
}

void NewInterfacePageData::write(OutStream &out) const
{
    out << name << refA << dataA << refB << flagA << text;
    background.write(out);
    out << refC << quint8(mode) << dataB << textB << quint8(optionA) << quint8(optionB) << valueA << refD;
    writeIdList(out, ids);
    out.beginTag(VECTOR_TAG, true);
    out << quint32(navigationButtons.size());
    for (const NavigationButtonData &button : navigationButtons) {
        out.beginTag(NavigationButtonData::TYPE_CODE, false);
        out << quint8(button.button) << button.target;
        out.endTag(NavigationButtonData::TYPE_CODE);
    }
    out.endTag(VECTOR_TAG);
}

bool NewInterfacePageData::operator==(const NewInterfacePageData &o) const
{
    return name == o.name && refA == o.refA && dataA == o.dataA && refB == o.refB && flagA == o.flagA &&
           text == o.text && background == o.background && refC == o.refC && mode == o.mode &&
           dataB == o.dataB && textB == o.textB && optionA == o.optionA && optionB == o.optionB &&
           valueA == o.valueA && refD == o.refD && ids == o.ids && navigationButtons == o.navigationButtons;
}

void NewInterfaceData::read(InStream &in)
{
    in >> name >> option;
    if (in.version() >= 373)
        in >> numberA >> numberB;
    in >> textA >> textB >> textC;

    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "new interface pages");
    QVector<NewInterfacePageData> read;
    read.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        NewInterfacePageData page;
        in.beginTag(NewInterfacePageData::TYPE_CODE);
        page.read(in);
        in.endTag(NewInterfacePageData::TYPE_CODE);
        read.push_back(std::move(page));
    }
    in.endTag(VECTOR_TAG);
    pages = std::move(read);

    const QVector<quint32> set = readIdSet(in, "new interface ids");
    ids = std::set<quint32>(set.begin(), set.end());
}

void NewInterfaceData::write(OutStream &out) const
{
    out << name << option << numberA << numberB << textA << textB << textC;
    out.beginTag(VECTOR_TAG, true);
    out << quint32(pages.size());
    for (const NewInterfacePageData &page : pages) {
        out.beginTag(NewInterfacePageData::TYPE_CODE, true);
        page.write(out);
        out.endTag(NewInterfacePageData::TYPE_CODE);
    }
    out.endTag(VECTOR_TAG);
    out.beginTag(SET_TAG, false);
    out << quint32(ids.size());
    for (quint32 id : ids)
        out << id;
    out.endTag(SET_TAG);
}

bool NewInterfaceData::operator==(const NewInterfaceData &o) const
{
    return name == o.name && option == o.option && numberA == o.numberA && numberB == o.numberB &&
           textA == o.textA && textB == o.textB && textC == o.textC && pages == o.pages && ids == o.ids;
}
