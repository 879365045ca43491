/*
 * Moves a page and its navigation block between memory and a versioned stream. Reading branches on
 * the stream version to accept older layouts, while writing has a single layout, the one read
 * expects from version 440 on. Both directions must keep the same field order, because the
 * gradient and the navigation block are streamed in place among the plain fields.
 */
#include "lx_objects/interface/interface_page.h"

#include "lx_objects/clone.h"
#include "lx_objects/model_streams.h"
#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

using namespace ModelStreams;

void NavigationButtons::read(InStream &in)
{
    quint8 first = 0;
    quint8 second = 0;
    in >> first >> second;
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "page navigation");
    // Values gather in a local list that replaces navigationList after the end tag, so a second
    // read does not append to the first.
    QVector<quint8> list;
    list.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        quint8 value = 0;
        in >> value;
        list.push_back(value);
    }
    in.endTag(VECTOR_TAG);
    navigationFirst = first;
    navigationSecond = second;
    navigationList = std::move(list);
}

void NavigationButtons::write(OutStream &out) const
{
    out << quint8(navigationFirst) << quint8(navigationSecond);
    out.beginTag(VECTOR_TAG, false);
    out << quint32(navigationList.size());
    for (quint8 value : navigationList)
        out << value;
    out.endTag(VECTOR_TAG);
}

void InterfacePage::read(InStream &in)
{
    const quint16 version = in.version();
    if (version >= 300) {
        id = readTaggedUserId(in);
    } else {
        QString name;
        quint32 number = 0;
        in >> name;
        // Versions below 3 store the name alone, and the number then stays 0.
        if (version >= 3)
            in >> number;
        id = UserObjectId(number, name);
    }
    // Versions below 41 have an extra 32-bit value here, which must be consumed to keep the later
    // fields aligned.
    if (version < 41) {
        qint32 obsolete = 0;
        in >> obsolete;
    }
    in >> pageRef >> pageText;
    gradient.read(in);
    quint8 mode = 0;
    in >> firstRef >> secondRef >> mode;
    pageMode = mode;
    // The older branch appends to controlIds, so it yields just the stored ids when the page
    // starts out empty.
    if (version >= 440)
        readIdList(in, controlIds, "page controls");
    else
        controlIds += readIdSet(in, "page controls");
    in >> usedObjectId >> configurationId >> pageText2;
    in.beginTag(NavigationButtons::TYPE_CODE);
    navigation.read(in);
    in.endTag(NavigationButtons::TYPE_CODE);
}

void InterfacePage::write(OutStream &out) const
{
    writeUserId(out, id);
    out << pageRef << pageText;
    gradient.write(out);
    out << firstRef << secondRef << quint8(pageMode);
    writeIdList(out, controlIds);
    out << usedObjectId << configurationId << pageText2;
    out.beginTag(NavigationButtons::TYPE_CODE, true);
    navigation.write(out);
    out.endTag(NavigationButtons::TYPE_CODE);
}

InterfacePage *InterfacePage::clone() const
{
    return cloneWithoutId(*this);
}

void InterfacePage::accept(InterfaceRenderer &renderer) const
{
    renderer.visitPage(*this);
}

bool InterfacePage::operator==(const InterfacePage &o) const
{
    return id == o.id && pageRef == o.pageRef && pageText == o.pageText && gradient == o.gradient &&
           firstRef == o.firstRef && secondRef == o.secondRef && pageMode == o.pageMode &&
           controlIds == o.controlIds && usedObjectId == o.usedObjectId &&
           configurationId == o.configurationId && pageText2 == o.pageText2 && navigation == o.navigation;
}
