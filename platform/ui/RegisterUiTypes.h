#pragma once

// Registers the UI component types under the names scene data uses ("RectElement", "Image",
// "Text", "CanvasGroup", "Button", "Canvas") with the methods that scene data and the input
// script may call. Call once at start-up; calling again is harmless.
void RegisterUiTypes();
