#pragma once

// Every class code the registry can make an object of, for the seed writers.

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/registry.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace FuzzSeeds {

inline std::vector<uint32_t> storedClassCodes()
{
    std::vector<uint32_t> codes;
    for (uint32_t code = 1; code < 4096; ++code) {
        try {
            std::unique_ptr<Archive::ObjectBase> object(Archive::Registry::createObject(code));
            if (object)
                codes.push_back(code);
        } catch (const std::exception &) {
        }
    }
    return codes;
}

} // namespace FuzzSeeds
