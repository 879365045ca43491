#include "lx_objects/integrations/integration_property_registry.h"

#include "lx_objects/integrations/integration_property_key.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/util/debug.h"

#include <QCoreApplication>

QString integrationTr(const char *text, const char *disambiguation, int count)
{
    return QCoreApplication::translate("Integration", text, disambiguation, count);
}

QString integrationValueTypeName(IntegrationValueType type)
{
    static const char *const disambiguation = "Integration value type";
    switch (type) {
    case IntegrationValueType::Unknown: return integrationTr("Unknown", disambiguation);
    case IntegrationValueType::Any: return integrationTr("Any", disambiguation);
    case IntegrationValueType::OnOff: return integrationTr("On/Off", disambiguation);
    case IntegrationValueType::Number: return integrationTr("Number", disambiguation);
    case IntegrationValueType::Level: return integrationTr("Level", disambiguation);
    case IntegrationValueType::Tag: return integrationTr("Tag", disambiguation);
    case IntegrationValueType::Scene: return integrationTr("Scene", disambiguation);
    }
    return QString();
}

std::map<QUuid, IntegrationPropertyRegistry::Entry> &IntegrationPropertyRegistry::entries()
{
    static std::map<QUuid, Entry> table;
    return table;
}

const QUuid &IntegrationPropertyRegistry::registerProperty(QUuid &constant, const char *uuidText,
                                                           IntegrationValueType type, NameFunction name)
{
    const QUuid uuid{QLatin1String(uuidText)};
    TARNIX_ASSERT(!uuid.isNull());
    constant = uuid;
    const bool inserted = entries().emplace(uuid, Entry{type, std::move(name)}).second;
    // A second registration of one property is a programming error.
    TARNIX_ASSERT(inserted);
    return constant;
}

IntegrationValueType IntegrationPropertyRegistry::valueTypeOf(const QUuid &property)
{
    const auto it = entries().find(property);
    return it == entries().end() ? IntegrationValueType::Unknown : it->second.type;
}

QString IntegrationPropertyRegistry::nameOf(const QUuid &property)
{
    const auto it = entries().find(property);
    return it == entries().end() ? QString() : it->second.name();
}

bool IntegrationPropertyRegistry::sameValueType(const QUuid &a, const QUuid &b)
{
    return valueTypeOf(a) == valueTypeOf(b);
}

namespace {

using Type = IntegrationValueType;

QUuid activeScene, activeTag, analogInput, daliDirectLevel, daliLevelDown, daliLevelOff, daliLevelUp, daliScene,
    digitalInput, digitalOutput, emergency, intensityMaster, pushButton;

const QUuid &property(QUuid &constant, const char *text, Type type, const char *name)
{
    return IntegrationPropertyRegistry::registerProperty(constant, text, type, [name] { return integrationTr(name); });
}

const int metaType = qRegisterMetaType<IntegrationValueType>("IntegrationValueType");

} // namespace

namespace IntegrationProperties {
const QUuid &ActiveScene = property(activeScene, "{87F9E8AF-93B0-47B1-832C-9E9DC1A1AB33}", Type::Scene, "Active Scene");
const QUuid &ActiveTag = property(activeTag, "{210A5523-430A-400D-B183-A18F491EA7E2}", Type::Tag, "Active Tag");
const QUuid &AnalogInput = property(analogInput, "{B22F4BB2-4F34-444A-A355-B95CF908BF65}", Type::Level, "Analog Input");
const QUuid &DaliDirectLevel =
    property(daliDirectLevel, "{F00F4350-334B-4526-9983-17F662CB6BF0}", Type::Level, "DALI Direct Level");
const QUuid &DaliLevelDown =
    property(daliLevelDown, "{53456BFA-E1D5-4990-8F1D-08ED6DD63FD7}", Type::OnOff, "DALI Level Down");
const QUuid &DaliLevelOff = property(daliLevelOff, "{EDF1E96E-6DED-40A3-99DC-66ECE3CA5B4A}", Type::OnOff, "DALI Level Off");
const QUuid &DaliLevelUp = property(daliLevelUp, "{C9E4E4C4-9BE6-4314-A86C-16A719B72D37}", Type::OnOff, "DALI Level Up");
const QUuid &DaliScene = property(daliScene, "{22BB1D1A-AA08-4F5A-A12F-EFD2D0E1859E}", Type::Number, "DALI Scene");
const QUuid &DigitalInput = property(digitalInput, "{E77B6098-2736-4B04-9778-A3169B5AF289}", Type::OnOff, "Digital Input");
const QUuid &DigitalOutput =
    property(digitalOutput, "{05015E8D-1FD7-41E7-AEC1-679683048065}", Type::OnOff, "Digital Output");
const QUuid &Emergency = property(emergency, "{A7BA8027-CDDE-44F3-B691-17485261C51C}", Type::OnOff, "Emergency");
const QUuid &IntensityMaster =
    property(intensityMaster, "{DE930A3E-1497-43E0-A374-964D0F61E6FF}", Type::Level, "Intensity Master");
const QUuid &PushButton = property(pushButton, "{C70EB734-EFDE-419F-B09F-B3FF91021A7E}", Type::OnOff, "Push Button");
} // namespace IntegrationProperties

void IntegrationPropertyKey::serialize(InStream &in)
{
    in >> propertyId >> arrayId >> objectId >> index;
}

void IntegrationPropertyKey::serialize(OutStream &out) const
{
    out << propertyId << arrayId << objectId << index;
}
