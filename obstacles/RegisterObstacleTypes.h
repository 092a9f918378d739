#pragma once

// Registers the obstacle, finish, fail, coin and contact-effect component types under their data
// names, with the methods that event lists may bind.
void RegisterObstacleTypes();
