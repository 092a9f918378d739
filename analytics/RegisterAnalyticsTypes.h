#pragma once

// Registers the analytics and notification managers under their data names, with the level events scene data
// may call. Calling it again is harmless.
void RegisterAnalyticsTypes();
