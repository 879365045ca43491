#include "agent/callbacks.h"

void cirrow_reset_callbacks(Cirrow_Callbacks* callbacks)
{
    if (!callbacks)
        return;
    *callbacks = Cirrow_Callbacks{};
}
