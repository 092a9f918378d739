/*
 * Demangles C++ type names, falling back to the raw name on failure.
 */
#include "platform/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type.name();
    // The demangler mallocs this buffer, so it is freed after copying; null is a no-op.
    std::free(name);
    return result;
}
