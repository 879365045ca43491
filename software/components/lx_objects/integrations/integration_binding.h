#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/integrations/integration_property_key.h"
#include "lx_objects/integrations/integration_transform_definition.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <memory>

// Links a property that produces values to one that consumes them. Copies
// share the transform definition, which is therefore never edited in place.
class IntegrationBinding : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 522;
    static constexpr quint32 ARRAY_ID = 53;

    enum Problem : quint32
    {
        NoSource = 1,
        NoTarget = 2,
        MissingProperties = 4,
        InvalidProperties = 8,
    };

    IntegrationBinding() = default;
    IntegrationBinding(const IntegrationBinding &other) : Archive::ObjectBase(other), source(other.source),
        target(other.target), transform(other.transform)
    {
        setObjectId(Archive::INVALID_OBJECT);
    }
    IntegrationBinding &operator=(const IntegrationBinding &) = default;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    IntegrationBinding *clone() const override { return cloneWithoutId(*this); }

    // 0 when the binding can be wired.
    quint32 getProblems() const;
    // A key that is not valid also drops the transform.
    void setSource(const IntegrationPropertyKey &key);
    void setTarget(const IntegrationPropertyKey &key);

    IntegrationPropertyKey source;
    IntegrationPropertyKey target;
    std::shared_ptr<IntegrationTransformDefinition> transform;
};

template <> struct Archive::ArrayOf<IntegrationBinding>
{
    static constexpr ArrayId value = IntegrationBinding::ARRAY_ID;
};
