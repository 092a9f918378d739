/*
 * Gives every resource, copies included, its own id from an atomic counter and its own lifetime
 * token, while assignment keeps both and raises the version so that device copies are refreshed.
 */
#include "platform/render/RenderResource.h"

#include <atomic>

namespace {
std::uint64_t NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}
}  // namespace

RenderResource::RenderResource() : id_(NextId()), life_(std::make_shared<const char>('\0')) {}

RenderResource::RenderResource(const RenderResource& other)
    : id_(NextId()), version_(other.version_), life_(std::make_shared<const char>('\0')) {}

RenderResource& RenderResource::operator=(const RenderResource&) {
    // The target keeps its identity; its content changes.
    Changed();
    return *this;
}
