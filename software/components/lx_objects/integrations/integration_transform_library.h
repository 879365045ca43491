#pragma once

#include "lx_objects/integrations/integration_transform_definition.h"

#include <QString>

#include <memory>
#include <vector>

// The kinds of transform the user can choose from, in a fixed order, each
// with its value types, texts and a way to make a definition with defaults.
class IntegrationTransformLibrary
{
public:
    class Entry
    {
    public:
        class FactoryInterface
        {
        public:
            virtual ~FactoryInterface() = default;
            virtual QString name() const = 0;
            virtual QString description() const = 0;
            virtual std::unique_ptr<IntegrationTransformDefinition> create() const = 0;
        };

        // Texts come from the class's kind, so they follow the translation
        // in force when they are asked for.
        template <class Definition> class ConcreteFactory : public FactoryInterface
        {
        public:
            QString name() const override { return Definition::KIND.name(); }
            QString description() const override { return Definition::KIND.description(); }
            std::unique_ptr<IntegrationTransformDefinition> create() const override
            {
                return std::make_unique<Definition>();
            }
        };

        Entry(IntegrationValueType input, IntegrationValueType output, std::unique_ptr<FactoryInterface> factory)
            : inputType(input), outputType(output), factory(std::move(factory))
        {}

        IntegrationValueType inputType;
        IntegrationValueType outputType;
        std::unique_ptr<FactoryInterface> factory;
    };

    // Fills an empty library with the twelve kinds; a second call adds nothing.
    void build();

    int count() const { return int(m_entries.size()); }
    // Null for an index outside the list.
    const Entry *entry(int index) const;
    std::unique_ptr<IntegrationTransformDefinition> create(int index) const;

private:
    template <class Definition> void add();

    std::vector<Entry> m_entries;
};
