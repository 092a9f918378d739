#pragma once

#include <functional>

// A parameterless callback: a free function, a bound method or a closure.
using CustomDelegate = std::function<void()>;
