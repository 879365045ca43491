#include "lx_objects/integrations/integration_binding.h"

#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr quint32 NULL_TAG = 18;

void readKey(InStream &in, IntegrationPropertyKey &key)
{
    in.beginTag(IntegrationPropertyKey::TYPE_CODE);
    key.serialize(in);
    in.endTag(IntegrationPropertyKey::TYPE_CODE);
}

void writeKey(OutStream &out, const IntegrationPropertyKey &key)
{
    out.beginTag(IntegrationPropertyKey::TYPE_CODE, true);
    key.serialize(out);
    out.endTag(IntegrationPropertyKey::TYPE_CODE);
}

bool isTransformDefinition(quint32 code)
{
    static const quint32 codes[] = {
        FractionPairTransformDefinition::TYPE_CODE,  FractionRaiseLowerTransformDefinition::TYPE_CODE,
        FractionThresholdTransformDefinition::TYPE_CODE, SceneAdvanceTransformDefinition::TYPE_CODE,
        TagAdvanceTransformDefinition::TYPE_CODE,    SceneEqualityTransformDefinition::TYPE_CODE,
        TagEqualityTransformDefinition::TYPE_CODE,   SceneLookupTransformDefinition::TYPE_CODE,
        SceneNumberTransformDefinition::TYPE_CODE,   ScenePairTransformDefinition::TYPE_CODE,
        TagPairTransformDefinition::TYPE_CODE,       TagFractionTransformDefinition::TYPE_CODE,
    };
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

} // namespace

void IntegrationBinding::read(InStream &in)
{
    readKey(in, source);
    readKey(in, target);
    const quint32 code = in.peekTag();
    if (code == NULL_TAG) {
        in.beginTag(NULL_TAG);
        in.endTag(NULL_TAG);
        transform.reset();
        return;
    }
    // Only a transform definition may stand here; any other registered code
    // would be made and then taken for one.
    if (!isTransformDefinition(code))
        throw std::runtime_error("Not a transform definition, id " + std::to_string(code));
    std::shared_ptr<IntegrationTransformDefinition> definition(
        static_cast<IntegrationTransformDefinition *>(Archive::Registry::create(code)));
    in.beginTag(code);
    definition->read(in);
    in.endTag(code);
    transform = std::move(definition);
}

void IntegrationBinding::write(OutStream &out) const
{
    writeKey(out, source);
    writeKey(out, target);
    if (!transform) {
        out.beginTag(NULL_TAG, false);
        out.endTag(NULL_TAG);
        return;
    }
    const quint32 code = transform->typeCode();
    out.beginTag(code, true);
    transform->write(out);
    out.endTag(code);
}

quint32 IntegrationBinding::getProblems() const
{
    quint32 problems = 0;
    if (!source.isValid())
        problems |= NoSource;
    if (!target.isValid())
        problems |= NoTarget;
    const IntegrationValueType s = IntegrationPropertyRegistry::valueTypeOf(source.propertyId);
    const IntegrationValueType t = IntegrationPropertyRegistry::valueTypeOf(target.propertyId);
    if (!transform) {
        if (s != t)
            problems |= MissingProperties;
    } else if (s != transform->kind()->inputType && t != transform->kind()->outputType) {
        problems |= InvalidProperties;
    }
    return problems;
}

void IntegrationBinding::setSource(const IntegrationPropertyKey &key)
{
    source = key;
    if (!key.isValid())
        transform.reset();
}

void IntegrationBinding::setTarget(const IntegrationPropertyKey &key)
{
    target = key;
    if (!key.isValid())
        transform.reset();
}
