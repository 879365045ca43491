#pragma once

// The parts of the transport core that the agent calls.
#include "core/mqtt_client.h"
#include "core/response_code.h"
#include "core/timer.h"
