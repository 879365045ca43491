#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>

enum class IntegrationValueType : qint32
{
    Unknown = 0,
    Any = 1,
    OnOff = 2,
    Number = 3,
    Level = 4,
    Tag = 5,
    Scene = 6,
};
Q_DECLARE_METATYPE(IntegrationValueType)

QString integrationTr(const char *text, const char *disambiguation = nullptr, int count = -1);
QString integrationValueTypeName(IntegrationValueType type);

// The known integration properties: what each carries and what it is called.
// Filled before the application starts and only read afterwards.
class IntegrationPropertyRegistry
{
public:
    using NameFunction = std::function<QString()>;

    // Parses the braced text into the caller's constant and enters it.
    static const QUuid &registerProperty(QUuid &constant, const char *uuidText, IntegrationValueType type,
                                         NameFunction name);

    static IntegrationValueType valueTypeOf(const QUuid &property);
    static QString nameOf(const QUuid &property);
    static bool sameValueType(const QUuid &a, const QUuid &b);

private:
    struct Entry
    {
        IntegrationValueType type;
        NameFunction name;
    };
    static std::map<QUuid, Entry> &entries();
};

// The built-in properties.
namespace IntegrationProperties {
extern const QUuid &ActiveScene;
extern const QUuid &ActiveTag;
extern const QUuid &AnalogInput;
extern const QUuid &DaliDirectLevel;
extern const QUuid &DaliLevelDown;
extern const QUuid &DaliLevelOff;
extern const QUuid &DaliLevelUp;
extern const QUuid &DaliScene;
extern const QUuid &DigitalInput;
extern const QUuid &DigitalOutput;
extern const QUuid &Emergency;
extern const QUuid &IntensityMaster;
extern const QUuid &PushButton;
} // namespace IntegrationProperties
