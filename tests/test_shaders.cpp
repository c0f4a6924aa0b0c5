// Shader programs: the game's six build; every failure prints its exact text and exits -1.
#include "support/TestSupport.h"

#include "gpu/Gpu.h"

#include <gtest/gtest.h>

using namespace brelt;
using testing_support::GameFolder;
using testing_support::probe;

// Each pair is built twice while the first is still alive, so a program shared or cached between
// objects would show up as equal names. The GL context must exist before the first ShaderProgram
// is made.
TEST(Shaders, TheSixProgramsBuildIndependently) {
    testing_support::glContext();
    for (const char* name : {"meshShader", "depthShader", "simpleShader", "blurShader", "celShader", "lineShader"}) {
        const std::string base = std::string("Brelt/Shader/") + name;
        ShaderProgram a(base + ".vert", base + ".frag");
        ShaderProgram b(base + ".vert", base + ".frag");
        EXPECT_NE(a.program, 0u) << name;
        EXPECT_NE(a.vertexShader, 0u);
        EXPECT_NE(a.fragmentShader, 0u);
        EXPECT_NE(a.program, b.program);
        GLint attached = 0;
        glGetProgramiv(a.program, GL_ATTACHED_SHADERS, &attached);
        EXPECT_EQ(attached, 2);
    }
    // The names are copied out because the object is gone by the time they are checked.
    GLuint program, vertex;
    {
        ShaderProgram gone("Brelt/Shader/simpleShader.vert", "Brelt/Shader/simpleShader.frag");
        program = gone.program;
        vertex = gone.vertexShader;
    }
    glFinish();
    // GL only marks an attached shader for deletion and still reports it as a shader, so the
    // vertex check fails if the program holding it outlives the object.
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsShader(vertex));
    // GL keeps an error until it is asked for, so this also covers the calls in the loop above.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(Shaders, FailuresPrintTheirTextAndExit) {
    GameFolder folder;
    folder.write("bad.vert", "#version 330\nvoid main() { gl_Position = undefinedThing; }\n");
    folder.write("empty.vert", "");
    folder.write("nomain.frag", "#version 330\nout vec4 fragColor;\nvoid helper() {}\n");
    const std::string good = "Brelt/Shader/simpleShader";
    const struct {
        std::string arguments;
        std::string expectedStart;
    } cases[] = {
        {"no-such.vert no-such.frag", "Failed to open file" + std::string("no-such.vert") + "\n"},
        {good + ".vert no-such.frag", "Failed to open fileno-such.frag\n"},
        {"bad.vert " + good + ".frag", "Failed to compile shader\n"},
        {"empty.vert " + good + ".frag", "Failed to compile shader\n"},
        {good + ".vert nomain.frag", "Failed to link shader program\n"},
    };
    for (const auto& c : cases) {
        const auto result = probe(folder.path(), "shader " + c.arguments);
        // An exit status keeps only the low eight bits, so -1 arrives as 255.
        EXPECT_EQ(result.exitCode, 255) << c.arguments << "\n" << result.output;
        // Only the start is compared, since a compile log may follow it; output shorter than that
        // simply compares unequal.
        EXPECT_EQ(result.output.substr(0, c.expectedStart.size()), c.expectedStart) << result.output;
    }
    // The vertex file failing to open means the fragment file is never tried: one line only.
    EXPECT_EQ(probe(folder.path(), "shader no-such.vert no-such.frag").output, "Failed to open fileno-such.vert\n");
    // The compile log follows the failure line.
    EXPECT_GT(probe(folder.path(), "shader bad.vert " + good + ".frag").output.size(),
              std::string("Failed to compile shader\n").size() + 5);
}
