// The module's GL calls that bind, make, delete, set up or ask about
// textures pass through here (the link wraps them: -Wl,--wrap=NAME makes
// every call of NAME one of __wrap_NAME, and __real_NAME the GL's own), so
// that TextureParameters follows them and answers the queries it can.

#include <GLES2/gl2.h>

#include "TextureParameters.h"

extern "C" {
void __real_glActiveTexture(GLenum unit);
void __real_glBindTexture(GLenum target, GLuint name);
void __real_glGenTextures(GLsizei count, GLuint* names);
void __real_glDeleteTextures(GLsizei count, const GLuint* names);
void __real_glTexParameteri(GLenum target, GLenum parameter, GLint value);
void __real_glTexParameterf(GLenum target, GLenum parameter, GLfloat value);
void __real_glTexParameteriv(GLenum target, GLenum parameter, const GLint* values);
void __real_glTexParameterfv(GLenum target, GLenum parameter, const GLfloat* values);
void __real_glGetTexParameteriv(GLenum target, GLenum parameter, GLint* values);
void __real_glGetTexParameterfv(GLenum target, GLenum parameter, GLfloat* values);
}

namespace web {

// The canvas's context is the module's only one, made once for the page's
// life (PageScene.cpp), and a restored context keeps its id: one record,
// emptied when the browser gives the context back.
TextureParameters& contextTextureParameters() {
    static TextureParameters parameters;
    return parameters;
}

}  // namespace web

namespace {

web::TextureParameters& known() { return web::contextTextureParameters(); }

// The parameters followed are enumerants: a float value of one is a whole
// number, and converts exactly.
GLint asEnum(GLfloat value) { return static_cast<GLint>(value); }

}  // namespace

extern "C" {

void __wrap_glActiveTexture(GLenum unit) {
    known().activeTexture(unit);
    __real_glActiveTexture(unit);
}

void __wrap_glBindTexture(GLenum target, GLuint name) {
    known().bindTexture(target, name);
    __real_glBindTexture(target, name);
}

void __wrap_glGenTextures(GLsizei count, GLuint* names) {
    __real_glGenTextures(count, names);
    known().generated(count, names);
}

void __wrap_glDeleteTextures(GLsizei count, const GLuint* names) {
    known().deleted(count, names);
    __real_glDeleteTextures(count, names);
}

void __wrap_glTexParameteri(GLenum target, GLenum parameter, GLint value) {
    known().set(target, parameter, value);
    __real_glTexParameteri(target, parameter, value);
}

void __wrap_glTexParameterf(GLenum target, GLenum parameter, GLfloat value) {
    known().set(target, parameter, asEnum(value));
    __real_glTexParameterf(target, parameter, value);
}

void __wrap_glTexParameteriv(GLenum target, GLenum parameter, const GLint* values) {
    known().set(target, parameter, values[0]);
    __real_glTexParameteriv(target, parameter, values);
}

void __wrap_glTexParameterfv(GLenum target, GLenum parameter, const GLfloat* values) {
    known().set(target, parameter, asEnum(values[0]));
    __real_glTexParameterfv(target, parameter, values);
}

void __wrap_glGetTexParameteriv(GLenum target, GLenum parameter, GLint* values) {
    if (known().get(target, parameter, values)) return;
    __real_glGetTexParameteriv(target, parameter, values);
    known().remember(target, parameter, values[0]);
}

void __wrap_glGetTexParameterfv(GLenum target, GLenum parameter, GLfloat* values) {
    GLint value = 0;
    if (known().get(target, parameter, &value)) {
        values[0] = static_cast<GLfloat>(value);
        return;
    }
    __real_glGetTexParameterfv(target, parameter, values);
    known().remember(target, parameter, asEnum(values[0]));
}

}  // extern "C"
