#include "touch_engine/appengine/project_data.h"
