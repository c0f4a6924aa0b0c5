// The physics debug line drawer: one fixed-function GL line per segment the world hands over.
#include "render/Render.h"

#include <cstdio>

namespace brelt {

void GLDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
    glColor3f(color.x(), color.y(), color.z());
    glBegin(GL_LINES);
    glVertex3f(from.x(), from.y(), from.z());
    glVertex3f(to.x(), to.y(), to.z());
    glEnd();
}

void GLDebugDrawer::drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) {}

void GLDebugDrawer::reportErrorWarning(const char* warningString) {
    // Printed as it is: a '%' in the text is not a format directive.
    std::fputs(warningString, stdout);
}

void GLDebugDrawer::draw3dText(const btVector3&, const char*) {}

void GLDebugDrawer::setDebugMode(int mode) {
    debugMode = mode;
}

int GLDebugDrawer::getDebugMode() const {
    return debugMode;
}

} // namespace brelt
