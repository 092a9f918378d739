#pragma once

// Registers the effect pooler under its data name, with the methods scene data may bind.
// Calling it again is harmless.
void RegisterPoolingTypes();
