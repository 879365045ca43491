#include "tarnix_core/util/month.h"

namespace Tarnix {

int monthMetaType()
{
    static const int id = qRegisterMetaType<Month>("Tarnix::Month");
    return id;
}

} // namespace Tarnix
