#pragma once

// The sampling parameters of the module's 2D textures as the module last
// set them, kept beside the WebGL context so that reading them back needs
// no trip to the browser. In WebGL every query is a synchronous round trip
// to the GPU process, which waits for all the drawing queued before it: the
// composite reads the background's filters each frame to put them back
// after sampling it, and that one read held a frame at tens of
// milliseconds. Only the module's own calls change its textures (the page's
// script never touches them), so what it set is what they hold.
//
// One per context. Header only, so that the native tests hold it to a real
// GL's answers.

#include <GLES2/gl2.h>

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace web {

class TextureParameters {
public:
    void activeTexture(GLenum unit) { mUnit = unit - GL_TEXTURE0; }

    void bindTexture(GLenum target, GLuint name) {
        if (target != GL_TEXTURE_2D) return;
        if (mUnit >= mBound.size()) mBound.resize(mUnit + 1, 0);
        mBound[mUnit] = name;
    }

    // A name GL has just generated holds a new texture once bound, with
    // the defaults of OpenGL ES 2.0, whatever an earlier texture of that
    // name held.
    void generated(GLsizei count, const GLuint* names) {
        for (GLsizei k = 0; k < count; ++k) mTextures[names[k]] = Known::defaults();
    }

    // Deleting a bound texture binds 0 in its place on every unit.
    void deleted(GLsizei count, const GLuint* names) {
        for (GLsizei k = 0; k < count; ++k) {
            if (names[k] == 0) continue;
            mTextures.erase(names[k]);
            for (GLuint& bound : mBound) {
                if (bound == names[k]) bound = 0;
            }
        }
    }

    // What glTexParameter sets on the texture bound to the active unit.
    void set(GLenum target, GLenum parameter, GLint value) {
        Known* known = bound(target);
        if (!known) return;
        if (GLint* slot = known->slot(parameter)) *slot = value;
    }

    // True, with the value, where it is known; otherwise the caller asks
    // GL and tells remember what it said.
    bool get(GLenum target, GLenum parameter, GLint* value) {
        Known* known = bound(target);
        const GLint* slot = known ? known->slot(parameter) : nullptr;
        if (!slot || *slot == kUnknown) return false;
        *value = *slot;
        return true;
    }
    void remember(GLenum target, GLenum parameter, GLint value) { set(target, parameter, value); }

    // A new context: no texture, no binding, unit 0 active.
    void reset() {
        mTextures.clear();
        mBound.clear();
        mUnit = 0;
    }

private:
    static constexpr GLint kUnknown = -1;
    struct Known {
        GLint minFilter = kUnknown;
        GLint magFilter = kUnknown;
        GLint wrapS = kUnknown;
        GLint wrapT = kUnknown;
        static Known defaults() {
            return {GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
        }
        GLint* slot(GLenum parameter) {
            switch (parameter) {
                case GL_TEXTURE_MIN_FILTER:
                    return &minFilter;
                case GL_TEXTURE_MAG_FILTER:
                    return &magFilter;
                case GL_TEXTURE_WRAP_S:
                    return &wrapS;
                case GL_TEXTURE_WRAP_T:
                    return &wrapT;
                default:
                    return nullptr;
            }
        }
    };

    // The record of the texture bound to the active unit; one made empty
    // for a texture this never saw made (texture 0, or one from before).
    Known* bound(GLenum target) {
        if (target != GL_TEXTURE_2D) return nullptr;
        const GLuint name = mUnit < mBound.size() ? mBound[mUnit] : 0;
        return &mTextures[name];
    }

    std::unordered_map<GLuint, Known> mTextures;
    std::vector<GLuint> mBound;
    size_t mUnit = 0;
};

// The record of the page's one context, which the module's texture calls
// keep (TextureParametersGL.cpp).
TextureParameters& contextTextureParameters();

}  // namespace web
