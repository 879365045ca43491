#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/space.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"
