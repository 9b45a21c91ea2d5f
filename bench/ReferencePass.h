#pragma once

#include <GLES2/gl2.h>

#include "hostkit/GeneratedPictures.h"

namespace bench {

// The floor a composited frame stands on: one full-screen pass into the
// default framebuffer that samples three textures of the sizes the
// compositor reads (the background at surface size, the advected painting
// and the small drop target) and blends them, with nothing else in it.
class ReferencePass {
public:
    ReferencePass() = default;
    ~ReferencePass() { release(); }
    ReferencePass(const ReferencePass&) = delete;
    ReferencePass& operator=(const ReferencePass&) = delete;

    // The three pictures for a surface of width x height.
    struct Inputs {
        hostkit::Picture background, density, alpha;
    };
    static Inputs makeInputs(int width, int height, float advectScale, float radialScale);

    // Program, quad and textures for a surface of width x height; false,
    // with everything released, when the program does not build.
    bool create(int width, int height, const Inputs& inputs);
    bool create(int width, int height, float advectScale, float radialScale) {
        return create(width, height, makeInputs(width, height, advectScale, radialScale));
    }
    // One pass into framebuffer 0 over the whole surface.
    void draw();
    void release();

private:
    struct Texture {
        GLuint name = 0;
    };
    GLuint mProgram = 0;
    GLuint mQuad = 0;
    Texture mTextures[3];
    GLint mPosition = -1;
    int mWidth = 0;
    int mHeight = 0;
};

}  // namespace bench
