#pragma once

#include <QString>

#include <cstdint>

namespace Archive {

// Maps every persistent class and primitive stream kind to its code and
// name, and every concrete class to a factory. Filled before main, read after.
class Registry
{
public:
    // Makes a new default instance owned by the caller, returned as a pointer
    // to the base its family is read through (see factoryFor).
    using Factory = void *(*)();

    struct Entry
    {
        uint32_t code;
        QString name;
        Factory factory;

        static void registerType(const Entry &entry);
    };

    // A factory that makes a T and hands it out as a Base.
    template <class T, class Base = T> static void *factoryFor() { return static_cast<Base *>(new T); }

    static uint32_t codeForName(const QString &name);
    static QString nameForCode(uint32_t code);
    static void *create(uint32_t code);
};

// Registers one entry during static initialisation.
struct Registration
{
    Registration(uint32_t code, const char *name, Registry::Factory factory = nullptr)
    {
        Registry::Entry::registerType({code, QString::fromLatin1(name), factory});
    }
};

} // namespace Archive
