#pragma once

#include "platform/core/TypedEventList.h"
#include "platform/physics/Collision.h"

// Calls that receive the collision report of a contact.
using CustomCollisionEvent = TypedEventList<Collision>;
