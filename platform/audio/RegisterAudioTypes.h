#pragma once

// Registers the audio components for scene data and the input script.
void RegisterAudioTypes();
