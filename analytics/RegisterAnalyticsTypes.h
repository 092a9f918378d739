#pragma once

// Registers the analytics manager under its data name, with the level events scene data may
// call. Calling it again is harmless.
void RegisterAnalyticsTypes();
