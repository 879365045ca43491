#include "scheduling/event/event.h"
