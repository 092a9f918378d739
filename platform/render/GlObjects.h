/*
 * Move-only handles for OpenGL names. GlName takes its delete call as a template argument, so each
 * alias is a type of its own, and a texture handle cannot be passed where a buffer handle is
 * wanted. The Make functions generate one name and hand it straight to a handle, while shaders and
 * programs are wrapped from a raw name. Name 0 means nothing is held, which is the state of a
 * default, moved-from or reset handle.
 */
#pragma once

#include <epoxy/gl.h>

#include <utility>

// Owners of OpenGL names: each deletes its object when it goes, so no path leaks one. They
// must die while their context is current; the renderer that holds them sees to that.
template <void (*Delete)(GLuint)>
class GlName {
public:
    GlName() = default;
    explicit GlName(GLuint name) : name_(name) {}
    ~GlName() { Reset(); }
    // The source is left at 0, so its destructor deletes nothing and the name keeps a single
    // owner.
    GlName(GlName&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    GlName& operator=(GlName&& other) noexcept {
        // Without this check a self-move would delete the very object it should keep.
        if (this != &other) {
            Reset();
            name_ = std::exchange(other.name_, 0);
        }
        return *this;
    }
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    void Reset() {
        // Clearing the name afterwards makes a second Reset, or the destructor after it, do
        // nothing.
        if (name_) Delete(name_);
        name_ = 0;
    }

private:
    GLuint name_ = 0;
};

namespace gl_delete {
inline void Buffer(GLuint n) {
    glDeleteBuffers(1, &n);
}
inline void VertexArray(GLuint n) {
    glDeleteVertexArrays(1, &n);
}
inline void Texture(GLuint n) {
    glDeleteTextures(1, &n);
}
inline void Framebuffer(GLuint n) {
    glDeleteFramebuffers(1, &n);
}
inline void Renderbuffer(GLuint n) {
    glDeleteRenderbuffers(1, &n);
}
inline void Program(GLuint n) {
    glDeleteProgram(n);
}
inline void Shader(GLuint n) {
    glDeleteShader(n);
}
}  // namespace gl_delete

using GlBuffer = GlName<gl_delete::Buffer>;
using GlVertexArray = GlName<gl_delete::VertexArray>;
using GlTexture = GlName<gl_delete::Texture>;
using GlFramebuffer = GlName<gl_delete::Framebuffer>;
using GlRenderbuffer = GlName<gl_delete::Renderbuffer>;
using GlProgram = GlName<gl_delete::Program>;
using GlShader = GlName<gl_delete::Shader>;

inline GlBuffer MakeBuffer() {
    GLuint n = 0;
    glGenBuffers(1, &n);
    return GlBuffer(n);
}
inline GlVertexArray MakeVertexArray() {
    GLuint n = 0;
    glGenVertexArrays(1, &n);
    return GlVertexArray(n);
}
inline GlTexture MakeTexture() {
    GLuint n = 0;
    glGenTextures(1, &n);
    return GlTexture(n);
}
inline GlFramebuffer MakeFramebuffer() {
    GLuint n = 0;
    glGenFramebuffers(1, &n);
    return GlFramebuffer(n);
}
inline GlRenderbuffer MakeRenderbuffer() {
    GLuint n = 0;
    glGenRenderbuffers(1, &n);
    return GlRenderbuffer(n);
}
