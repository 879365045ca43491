#include "tarnix_core/util/chrono_meta_type.h"

namespace Tarnix {

int millisecondsMetaType()
{
    static const int id = qRegisterMetaType<std::chrono::milliseconds>("std::chrono::milliseconds");
    return id;
}

int secondsMetaType()
{
    static const int id = qRegisterMetaType<std::chrono::seconds>("std::chrono::seconds");
    return id;
}

} // namespace Tarnix
