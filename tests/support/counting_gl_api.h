#pragma once
// A GL table that forwards every call to a real one and counts the texture
// calls (names made, full uploads (glTexImage2D), in-place uploads
// (glTexSubImage2D) and names deleted) and the draws (glDrawArrays,
// glDrawElements). GL tables hold plain
// function pointers, so the counts and the forwarding target are process-wide: one CountingGlApi at
// a time.

#include "platform/gl/gl_api.h"

namespace kestrel::test {

struct TextureCallCounts {
    int generated = 0;
    int imageUploads = 0;
    int subImageUploads = 0;
    int deleted = 0;
    friend bool operator==(const TextureCallCounts&, const TextureCallCounts&) = default;
};

class CountingGlApi {
public:
    explicit CountingGlApi(const GlApi& real) : api_(real) {
        real_() = real;
        counts() = {};
        arrayDraws() = 0;
        elementDraws() = 0;
        api_.glGenTextures = [](GLsizei n, GLuint* names) {
            counts().generated += n;
            real_().glGenTextures(n, names);
        };
        api_.glTexImage2D = [](GLenum target, GLint level, GLint internal, GLsizei width,
                               GLsizei height, GLint border, GLenum format, GLenum type,
                               const void* pixels) {
            ++counts().imageUploads;
            real_().glTexImage2D(target, level, internal, width, height, border, format, type,
                                 pixels);
        };
        api_.glTexSubImage2D = [](GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                                  GLsizei height, GLenum format, GLenum type, const void* pixels) {
            ++counts().subImageUploads;
            real_().glTexSubImage2D(target, level, x, y, width, height, format, type, pixels);
        };
        api_.glDrawArrays = [](GLenum mode, GLint first, GLsizei count) {
            ++arrayDraws();
            real_().glDrawArrays(mode, first, count);
        };
        api_.glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
            ++elementDraws();
            real_().glDrawElements(mode, count, type, indices);
        };
        api_.glDeleteTextures = [](GLsizei n, const GLuint* names) {
            counts().deleted += n;
            real_().glDeleteTextures(n, names);
        };
    }

    const GlApi& api() const { return api_; }
    static TextureCallCounts& counts() {
        static TextureCallCounts counted;
        return counted;
    }
    static int& arrayDraws() {
        static int counted = 0;
        return counted;
    }
    static int& elementDraws() {
        static int counted = 0;
        return counted;
    }

private:
    static GlApi& real_() {
        static GlApi real;
        return real;
    }
    GlApi api_;
};

}  // namespace kestrel::test
