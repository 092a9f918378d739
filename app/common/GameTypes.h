#pragma once

// Registers every component type that scenes and templates may name, engine types included,
// with the methods that scene data and the input script may call.
void RegisterGameTypes();
