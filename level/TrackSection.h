#pragma once

#include <string>

#include "platform/resources/ObjectTemplate.h"

// What keeps a template from being a track section, in words for an error line; empty when it is
// one. A track section has an exit point (child 0) and an entry point (child 1) and holds neither
// a racer nor a level anywhere in its tree: a racer in a section races on its own, and a level in
// a section lays out a track of its own inside it, which nests without end. Only the authored data
// is read (nested templates included), so this runs without a scene.
std::string TrackSectionProblem(const ObjectTemplate& section);
// Loads the template by resource path first; a template that does not load is the problem.
std::string TrackSectionProblem(const std::string& path);
