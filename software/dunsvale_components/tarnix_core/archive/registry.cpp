/*
 * Keeps two maps of registered kinds, one by code and one by name, and makes instances from a
 * code. Registration objects fill both maps through registerType during static initialisation. The
 * lookups read them without a lock, so nothing may register while other threads look kinds up. An
 * unknown code or name throws instead of giving a default. Both creation paths share
 * makeableEntry, then differ in which factories they accept.
 */
#include "tarnix_core/archive/registry.h"

#include "tarnix_core/archive/directory_base.h"
#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/object_tag.h"

#include <map>
#include <stdexcept>

namespace Archive {

namespace {

std::map<uint32_t, Registry::Entry> &byCode()
{
    // Built on first use, since registrations in other source files may run before this file's own
    // statics are initialised.
    static std::map<uint32_t, Registry::Entry> map;
    return map;
}

std::map<QString, Registry::Entry> &byName()
{
    static std::map<QString, Registry::Entry> map;
    return map;
}

std::string latin1Text(const QString &text)
{
    return text.toLatin1().toStdString();
}

} // namespace

void Registry::Entry::registerType(const Entry &entry)
{
    auto &codes = byCode();
    // A Registration at namespace scope runs where no handler can catch this, so a duplicate code
    // ends the program at start-up.
    if (codes.count(entry.code) != 0)
        throw std::logic_error(latin1Text(QStringLiteral("Duplicate registration for code %1").arg(entry.code)));
    codes.emplace(entry.code, entry);
    // A shared name stands for the lowest of its codes, whatever order the
    // initialisers ran in.
    auto &names = byName();
    // If codes 70 and 60 share a name, codeForName gives 60 in either order of registration, while
    // nameForCode still answers for both.
    auto named = names.find(entry.name);
    if (named == names.end())
        names.emplace(entry.name, entry);
    else if (entry.code < named->second.code)
        named->second = entry;
}

uint32_t Registry::codeForName(const QString &name)
{
    const auto &names = byName();
    auto found = names.find(name);
    if (found == names.end())
        throw std::runtime_error(latin1Text(QStringLiteral("Bad registry lookup, string %1").arg(name)));
    return found->second.code;
}

QString Registry::nameForCode(uint32_t code)
{
    const auto &codes = byCode();
    auto found = codes.find(code);
    if (found == codes.end())
        throw std::runtime_error(latin1Text(QStringLiteral("Bad registry lookup, number %1").arg(code)));
    return found->second.name;
}

namespace {

// The entry of a code that has some factory; unknown and abstract codes throw.
const Registry::Entry &makeableEntry(uint32_t code)
{
    const auto &codes = byCode();
    auto found = codes.find(code);
    if (found == codes.end())
        throw std::runtime_error(latin1Text(QStringLiteral("Bad registry lookup, id %1").arg(code)));
    // Primitive kinds such as code 0 have neither factory and stop here too, not only abstract
    // classes.
    if (!found->second.objectFactory && !found->second.factory)
        throw std::runtime_error(
            latin1Text(QStringLiteral("Trying to make an abstract object, id %1").arg(code)));
    return found->second;
}

} // namespace

void *Registry::create(uint32_t code)
{
    const Entry &entry = makeableEntry(code);
    // The void pointer holds an ObjectBase address for stored objects and a Base address for value
    // records. Cast it back to that same type, as another base may lie at a different address.
    return entry.objectFactory ? entry.objectFactory() : entry.factory();
}

ObjectBase *Registry::createObject(uint32_t code)
{
    const Entry &entry = makeableEntry(code);
    // Code 55 has a factory but no objectFactory, so create makes an ObjectTag while this throws;
    // code 52 passes.
    if (!entry.objectFactory)
        throw std::runtime_error(latin1Text(QStringLiteral("Not a stored object class, id %1").arg(code)));
    return entry.objectFactory();
}

namespace {

// The primitive stream kinds and the archive's own records. Codes 15 and 17
// stay unregistered (17 is nevertheless the tag of QPoint values).
const Registration coreRegistrations[] = {
    {0, "int32"},
    {1, "int16"},
    {2, "int8"},
    {3, "uint32"},
    {4, "uint16"},
    {5, "uint8"},
    {6, "vector"},
    {7, "list"},
    {8, "map"},
    {9, "set"},
    {10, "float"},
    {11, "double"},
    {12, "bool"},
    {13, "string"},
    {14, "QUuid"},
    {16, "pair"},
    {18, "NULL"},
    {19, "bitset"},
    {20, "QHash"},
    {21, "QByteArray"},
    {22, "QDateTime"},
    {23, "QDate"},
    {24, "bitvector"},
    {25, "QTime"},
    {26, "QRect"},
    {27, "QSize"},
    {28, "uint64"},
    {29, "QPointF"},
    {30, "QSizeF"},
    {31, "QList"},
    {32, "QVariant"},
    {33, "QStringList"},
    {34, "array"},
    {35, "DateTime"},
    {36, "int64"},
    {37, "optional"},
    {38, "QRectF"},
    {50, "OldFormatArchiveDatabase"},
    {51, "ArchiveArray"},
    {52, "ObjectBase", &Registry::objectFactoryFor<ObjectBase>},
    {53, "DirectoryBase", &Registry::factoryFor<DirectoryBase>},
    {54, "ArchiveFileObjectPtr"},
    {55, "ObjectTag", &Registry::factoryFor<ObjectTag>},
    {56, "ArchiveDatabase"},
};

} // namespace

} // namespace Archive
