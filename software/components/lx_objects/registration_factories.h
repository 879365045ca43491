#pragma once

#include "tarnix_core/archive/registry.h"

// The factories the model's registration tables name.
namespace LxObjects {

template <class T> Archive::Registry::ObjectFactory classFactory()
{
    return &Archive::Registry::objectFactoryFor<T>;
}

template <class T> Archive::Registry::Factory valueFactory()
{
    return &Archive::Registry::factoryFor<T>;
}

// A polymorphic record is made as the base its holder reads it through.
template <class T, class Base> Archive::Registry::Factory recordFactory()
{
    return &Archive::Registry::factoryFor<T, Base>;
}

} // namespace LxObjects
