#pragma once

#include <cstdint>
#include <memory>

// Identity of a mesh or texture for a renderer's device-side copies. The renderer keys its
// buffers by id and frees them once the weak lifetime expires, so a mesh can die at any time,
// even after the renderer that drew it is gone. A copy is a new resource.
class RenderResource {
public:
    RenderResource();
    RenderResource(const RenderResource&);
    RenderResource& operator=(const RenderResource&);
    virtual ~RenderResource() = default;

    std::uint64_t resourceId() const { return id_; }
    std::weak_ptr<const void> lifetime() const { return life_; }
    // Changes with every edit of the content; device copies are refreshed when it differs.
    std::uint64_t version() const { return version_; }

protected:
    void Changed() { ++version_; }

private:
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    std::shared_ptr<const char> life_;
};
