/*
 * Streams a scene's fields in one fixed order without version checks and changes its tag bits.
 * Both tag methods ignore negative ids, because the cast to quint32 would turn -1 into bit
 * 4294967295.
 */
#include "lx_objects/scene.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void Scene::read(InStream &in)
{
    id.readTagged(in);
    in >> type;
    location.read(in);
    in >> contentId >> visible >> tags;
}

void Scene::write(OutStream &out) const
{
    id.writeTagged(out);
    out << type;
    location.write(out);
    out << contentId << visible << tags;
}

void Scene::toggleTag(qint32 tagId)
{
    if (tagId < 0)
        return;
    tags.toggleBit(quint32(tagId), true);
}

void Scene::setTag(qint32 tagId, bool on)
{
    if (on && tagId >= 0)
        tags.setBit(quint32(tagId), true);
    else if (tagId >= 0)
        tags.clearBit(quint32(tagId));
}
