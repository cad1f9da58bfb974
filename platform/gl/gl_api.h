#pragma once
// The table of OpenGL 1.1 entry points the drawing code calls. Every GL call
// goes through it, so the process never links a second provider of the gl*
// symbols: the viewer fills it from Qt's context, headless rendering from
// OSMesa (loaded privately). <GL/gl.h> is included for types and enumerants
// only; its prototypes are never called directly.

#include <GL/gl.h>

#include <functional>
#include <string>

namespace kestrel {

// Each entry point by its GL name; the X-macro keeps the fields and the
// resolver's name list in step.
#define KESTREL_GL_FUNCTIONS(X) \
    X(glBegin)                  \
    X(glBindTexture)            \
    X(glClear)                  \
    X(glClearColor)             \
    X(glColor3f)                \
    X(glColorPointer)           \
    X(glCullFace)               \
    X(glDeleteTextures)         \
    X(glDepthFunc)              \
    X(glDisable)                \
    X(glDisableClientState)     \
    X(glDrawArrays)             \
    X(glDrawElements)           \
    X(glEnable)                 \
    X(glEnableClientState)      \
    X(glEnd)                    \
    X(glFinish)                 \
    X(glFlush)                  \
    X(glFrontFace)              \
    X(glGenTextures)            \
    X(glLightfv)                \
    X(glLightModeli)            \
    X(glLineWidth)              \
    X(glLoadIdentity)           \
    X(glMatrixMode)             \
    X(glMultMatrixd)            \
    X(glNormalPointer)          \
    X(glPopMatrix)              \
    X(glPushMatrix)             \
    X(glReadPixels)             \
    X(glRotatef)                \
    X(glScalef)                 \
    X(glScissor)                \
    X(glTexCoordPointer)        \
    X(glTexImage2D)             \
    X(glTexSubImage2D)          \
    X(glTexParameteri)          \
    X(glTranslated)             \
    X(glTranslatef)             \
    X(glVertex3f)               \
    X(glVertexPointer)          \
    X(glViewport)

struct GlApi {
#define KESTREL_GL_FIELD(name) decltype(&::name) name = nullptr;
    KESTREL_GL_FUNCTIONS(KESTREL_GL_FIELD)
#undef KESTREL_GL_FIELD
};

using GlProc = void (*)();
using GlProcResolver = std::function<GlProc(const char* name)>;

// Fills every entry through `resolve`. On a missing entry point: false, the
// table left empty and `missing` naming the first one not found.
bool resolveGlApi(GlApi& api, const GlProcResolver& resolve, std::string& missing);

}  // namespace kestrel
