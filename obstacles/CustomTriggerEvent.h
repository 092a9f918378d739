#pragma once

#include "platform/core/TypedEventList.h"
#include "platform/physics/Collider.h"

// Calls that receive the collider that entered, stayed in or left a trigger volume.
using CustomTriggerEvent = TypedEventList<Collider>;
