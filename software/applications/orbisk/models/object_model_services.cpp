#include "orbisk/models/object_model_services.h"

ObjectModelServices::~ObjectModelServices() = default;
