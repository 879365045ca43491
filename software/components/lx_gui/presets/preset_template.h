/*
 * Declares the interface through which one kind of effect reads, edits, randomises and draws a
 * content block, and the factories that build such templates. Most public calls go by default to a
 * protected hook of matching purpose, which concrete templates fill in. PresetTemplate adds the
 * engine type and a fixed order for apply(), while a factory can tell name and tags without
 * building a template.
 */
#pragma once

#include "lx_gui/presets/preset_property.h"

#include <QIcon>
#include <QSize>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace PresetTemplates {

// Declared only, because preset_library.h includes this header.
class Library;

// The editing-time view of one kind of effect; what persists is the block.
class AbstractPresetTemplate
{
public:
    explicit AbstractPresetTemplate(Library &library) : m_library(library) {}
    virtual ~AbstractPresetTemplate();

    virtual QUuid uuid() const = 0;
    virtual const std::vector<Property> &properties() const = 0;
    virtual bool load(const ContentParameters &content);
    // Overwrites the block with this template's defaults; Library::makePreview() calls it on a new
    // block before preview().
    virtual bool apply(ContentParameters &content) = 0;
    virtual QVariant value(const ContentParameters &content, PropertyKey key) const;
    virtual void setValue(ContentParameters &content, PropertyKey key, const QVariant &value);
    virtual void randomise(ContentParameters &content);
    virtual QIcon preview(const ContentParameters &content, QSize size) const;

    Library &library() const { return m_library; }

protected:
    virtual bool doLoad(const ContentParameters &block);
    virtual void writeDefaults(ContentParameters &block) = 0;
    virtual QVariant doValue(const ContentParameters &block, PropertyKey key) const = 0;
    virtual void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) = 0;
    virtual void doRandomise(ContentParameters &block) = 0;
    virtual QIcon doPreview(const ContentParameters &block, QSize size) const = 0;

private:
    // A reference, not owned: the library has to outlive the template.
    Library &m_library;
};

// A template of engine type N.
template <qint32 N> class PresetTemplate : public AbstractPresetTemplate
{
public:
    static constexpr qint32 EngineType = N;
    using AbstractPresetTemplate::AbstractPresetTemplate;

    bool apply(ContentParameters &content) override;
};

class FactoryInterface
{
public:
    virtual ~FactoryInterface() = default;
    virtual QString name() const = 0;
    virtual QStringList tags() const = 0;
    virtual std::unique_ptr<AbstractPresetTemplate> create(Library &library) const = 0;
};

// A factory over two callables; an empty one throws std::bad_function_call.
template <typename T> class ConcreteFactory : public FactoryInterface
{
public:
    using NameFunction = std::function<QString()>;
    using InstanceCreator = std::function<std::unique_ptr<T>(Library &)>;

    ConcreteFactory(NameFunction name, InstanceCreator creator, QStringList tags = {})
        : m_name(std::move(name)), m_creator(std::move(creator)), m_tags(std::move(tags))
    {
    }

    // The callable runs at each request and nothing is cached, so the name may differ from one
    // call to the next.
    QString name() const override { return m_name(); }
    QStringList tags() const override { return m_tags; }
    std::unique_ptr<AbstractPresetTemplate> create(Library &library) const override { return m_creator(library); }

private:
    NameFunction m_name;
    InstanceCreator m_creator;
    QStringList m_tags;
};

quint16 libraryIndexOf(const Library &library, const QUuid &uuid);

// doLoad() comes last so that the template takes in the finished defaults, and its result is the
// answer. A uuid the library does not know is written as template index 0xFFFF.
template <qint32 N> bool PresetTemplate<N>::apply(ContentParameters &content)
{
    content.setKind(N);
    content.setTemplateIndex(libraryIndexOf(library(), uuid()));
    writeDefaults(content);
    return doLoad(content);
}

} // namespace PresetTemplates
