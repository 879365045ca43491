#pragma once

#include <QString>

#include <cstdint>
#include <type_traits>

namespace Archive {

class ObjectBase;

// Maps every persistent class and primitive stream kind to its code and
// name, and every concrete class to a factory. Filled before main, read after.
class Registry
{
public:
    // Makes a new default instance owned by the caller, returned as a pointer
    // to the base its family is read through (see factoryFor).
    using Factory = void *(*)();
    // Stored objects keep their own factory type, so that a file naming the
    // code of a value record can never be taken for an object.
    using ObjectFactory = ObjectBase *(*)();

    struct Entry
    {
        uint32_t code;
        QString name;
        Factory factory;
        ObjectFactory objectFactory = nullptr;

        static void registerType(const Entry &entry);
    };

    // A factory that makes a value record T and hands it out as a Base.
    template <class T, class Base = T> static void *factoryFor()
    {
        static_assert(!std::is_same<Base, ObjectBase>::value, "stored objects register with objectFactoryFor");
        return static_cast<Base *>(new T);
    }
    // A factory that makes a stored object T.
    template <class T> static ObjectBase *objectFactoryFor() { return new T; }

    static uint32_t codeForName(const QString &name);
    static QString nameForCode(uint32_t code);
    // Any registered kind, as a pointer to the base its family is read through.
    static void *create(uint32_t code);
    // Only stored objects: what array files may hold.
    static ObjectBase *createObject(uint32_t code);
};

// Registers one entry during static initialisation.
struct Registration
{
    Registration(uint32_t code, const char *name, Registry::Factory factory = nullptr)
    {
        Registry::Entry::registerType({code, QString::fromLatin1(name), factory});
    }
    Registration(uint32_t code, const char *name, Registry::ObjectFactory factory)
    {
        Registry::Entry::registerType({code, QString::fromLatin1(name), nullptr, factory});
    }
};

} // namespace Archive
