#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/HeadlessGL.h"
#include "web/TextureParameters.h"

namespace {

using testsupport::GLTest;
using TextureParametersTest = GLTest;

// One GL call, made on the context and told to the record alike. Textures
// are named by their index among those the case generated; -1 is texture 0.
struct Step {
    enum Kind { Generate, Active, Bind, Set, Delete, Reset } kind;
    int a = 0;
    GLenum parameter = 0;
    GLint value = 0;
};
Step generate(int count) { return {Step::Generate, count}; }
Step active(int unit) { return {Step::Active, unit}; }
Step bind(int texture) { return {Step::Bind, texture}; }
Step set(GLenum parameter, GLint value) { return {Step::Set, 0, parameter, value}; }
Step remove(int texture) { return {Step::Delete, texture}; }
Step reset() { return {Step::Reset}; }

constexpr GLenum kParameters[] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                                  GL_TEXTURE_WRAP_T};
constexpr int kUnits = 3;

struct Case {
    const char* name;
    std::vector<Step> steps;
    // Per unit 0 to 2: whether the record knows the bound texture's four
    // parameters at the end (a record that knew nothing would never be
    // wrong, and never spare a query).
    bool known[kUnits];
};

class Session {
public:
    ~Session() {
        if (!mNames.empty()) glDeleteTextures(static_cast<GLsizei>(mNames.size()), mNames.data());
        glActiveTexture(GL_TEXTURE0);
    }
    void apply(const Step& s) {
        switch (s.kind) {
            case Step::Generate: {
                std::vector<GLuint> made(static_cast<size_t>(s.a), 0);
                glGenTextures(s.a, made.data());
                record.generated(s.a, made.data());
                mNames.insert(mNames.end(), made.begin(), made.end());
                break;
            }
            case Step::Active:
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s.a));
                record.activeTexture(GL_TEXTURE0 + static_cast<GLenum>(s.a));
                break;
            case Step::Bind:
                glBindTexture(GL_TEXTURE_2D, name(s.a));
                record.bindTexture(GL_TEXTURE_2D, name(s.a));
                break;
            case Step::Set:
                glTexParameteri(GL_TEXTURE_2D, s.parameter, s.value);
                record.set(GL_TEXTURE_2D, s.parameter, s.value);
                break;
            case Step::Delete: {
                const GLuint gone = name(s.a);
                glDeleteTextures(1, &gone);
                record.deleted(1, &gone);
                mNames[static_cast<size_t>(s.a)] = 0;
                break;
            }
            case Step::Reset:
                record.reset();
                break;
        }
    }
    web::TextureParameters record;

private:
    GLuint name(int texture) const {
        return texture < 0 ? 0u : mNames[static_cast<size_t>(texture)];
    }
    std::vector<GLuint> mNames;
};

// Whatever the record answers is what GL answers, and it answers where the
// case says it can.
TEST_F(TextureParametersTest, AnswersAreGLsOwnWhereverTheRecordKnowsThem) {
    const Case cases[] = {
        {"a new texture holds the defaults", {generate(1), bind(0)}, {true, false, false}},
        {"what was set is what GL holds",
         {generate(1), bind(0), set(GL_TEXTURE_MIN_FILTER, GL_NEAREST),
          set(GL_TEXTURE_MAG_FILTER, GL_NEAREST), set(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE)},
         {true, false, false}},
        {"each unit its own texture",
         {generate(2), bind(0), set(GL_TEXTURE_MIN_FILTER, GL_LINEAR), active(1), bind(1),
          set(GL_TEXTURE_MAG_FILTER, GL_NEAREST), active(0)},
         {true, true, false}},
        {"a rebound texture keeps what was set on it, not what its unit last held",
         {generate(2), bind(0), set(GL_TEXTURE_MIN_FILTER, GL_NEAREST), bind(1),
          set(GL_TEXTURE_MIN_FILTER, GL_LINEAR), bind(0)},
         {true, false, false}},
        {"the same texture on two units is one texture",
         {generate(1), bind(0), active(2), bind(0), set(GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT),
          active(0)},
         {true, false, true}},
        {"a deleted texture leaves texture 0 bound, which is not known",
         {generate(1), active(1), bind(0), set(GL_TEXTURE_MIN_FILTER, GL_NEAREST), remove(0),
          active(0)},
         {false, false, false}},
        {"a name given again is a new texture with the defaults",
         {generate(1), bind(0), set(GL_TEXTURE_MIN_FILTER, GL_NEAREST), remove(0), generate(1),
          bind(1)},
         {true, false, false}},
        {"after a reset nothing bound before is taken as known",
         {generate(1), bind(0), set(GL_TEXTURE_MAG_FILTER, GL_NEAREST), reset()},
         {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        for (const Step& s : c.steps) run.apply(s);
        for (int unit = 0; unit < kUnits; ++unit) {
            // Asked on the unit as GL sees it; the record follows the same
            // switch, except after a reset, where it starts at unit 0 as a
            // new context does.
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            run.record.activeTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            for (GLenum parameter : kParameters) {
                SCOPED_TRACE(testing::Message()
                             << "unit " << unit << ", parameter 0x" << std::hex << parameter);
                GLint fromGL = -1;
                glGetTexParameteriv(GL_TEXTURE_2D, parameter, &fromGL);
                GLint fromRecord = -1;
                const bool known = run.record.get(GL_TEXTURE_2D, parameter, &fromRecord);
                EXPECT_EQ(known, c.known[unit]);
                if (known) {
                    EXPECT_EQ(fromRecord, fromGL);
                }
            }
        }
    }
}

// A texture the record never saw made (texture 0, or one from before it)
// is asked of GL once; from then on the record answers, and follows what
// is set on it.
TEST_F(TextureParametersTest, WhatGLAnsweredOnceIsKeptAndFollowed) {
    web::TextureParameters record;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLint value = 0;
    ASSERT_FALSE(record.get(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    record.remember(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, value);
    GLint answered = -1;
    ASSERT_TRUE(record.get(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &answered));
    EXPECT_EQ(answered, value);

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    record.set(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    ASSERT_TRUE(record.get(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &answered));
    EXPECT_EQ(answered, value);
    // Texture 0 is the context's: put back as it was found.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR);
}

}  // namespace
