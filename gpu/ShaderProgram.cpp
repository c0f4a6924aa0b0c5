// Shader programs: read, compile and link a vertex/fragment pair; every failure is fatal.
#include "gpu/Gpu.h"
#include "state/State.h"

#include <vector>

namespace brelt {

// Builds a program in a fixed order: the program name first, since each compiled stage is attached
// to it at once, then both stages, then the link. A constructor that returns has therefore linked,
// and callers need no check. The shader objects stay held beside the program until the destructor
// releases all three.
ShaderProgram::ShaderProgram(const std::string& vertexPath, const std::string& fragmentPath, const std::string& defines) {
    static unsigned programsMade = 0;
    // Counts from 1, so the field's default 0 matches no built program.
    serial = ++programsMade;
    program = glCreateProgram();
    if (program == 0) fatalError("Didn't get a valid program handle");
    compileShader(vertexPath, GL_VERTEX_SHADER, defines);
    compileShader(fragmentPath, GL_FRAGMENT_SHADER, defines);
    link();
}

void ShaderProgram::compileShader(const std::string& path, GLenum stage, const std::string& defines) {
    std::string source;
    if (!readWholeFile(path, source)) fatalError("Failed to open file" + path);
    // The defines go straight after the version line, which must come first.
    if (!defines.empty()) {
        const size_t version = source.find("#version");
        const size_t lineEnd = version == std::string::npos ? std::string::npos : source.find('\n', version);
        if (lineEnd == std::string::npos) fatalError("Failed to compile shader", (path + ": no #version line for its defines").c_str());
        // With "#version 330" opening the file, the line end is at 12 and the defines go in at 13.
        // They must end with a line break of their own, or the last would run into the source's
        // next line.
        source.insert(lineEnd + 1, defines);
    }
    GLuint shader = glCreateShader(stage);
    if (shader == 0) fatalError("Failed to create shader");
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0 || !glIsShader(shader)) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The extra zero byte keeps the text terminated even when the log's length is 0.
        std::vector<char> log(size_t(length) + 1, '\0');
        if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
        fatalError("Failed to compile shader", log.data());
    }
    (stage == GL_VERTEX_SHADER ? vertexShader : fragmentShader) = shader;
    glAttachShader(program, shader);
}

void ShaderProgram::link() {
    // An output's binding takes effect only at the next link, so this must come before it.
    glBindFragDataLocation(program, 0, "fragColor");
    glLinkProgram(program);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != 0) return;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(size_t(length) + 1, '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
    fatalError("Failed to link shader program", log.data());
}

ShaderProgram::~ShaderProgram() {
    // Deleting the program first detaches its shaders, so their own deletion need not wait for it.
    releaseProgramName(program);
    releaseShaderName(vertexShader);
    releaseShaderName(fragmentShader);
}

void release(ShaderProgram*& program) {
    delete program;
    program = nullptr;
}

} // namespace brelt
