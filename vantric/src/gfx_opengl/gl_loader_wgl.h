// The OpenGL entry points past version 1.1 that the backend calls, for
// Windows: opengl32 exports only 1.1, so these are pointers of the same names,
// loaded with wglGetProcAddress once a context is current. The list is the
// backend's whole use; a call that is not on it does not link.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#define GL_LOADED_ENTRY_POINTS(X)                                       \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                            \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                              \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                                  \
  X(PFNGLBINDBUFFERRANGEPROC, glBindBufferRange)                        \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                        \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                      \
  X(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate)            \
  X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                    \
  X(PFNGLBUFFERDATAPROC, glBufferData)                                  \
  X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                            \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                            \
  X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)              \
  X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, glCompressedTexSubImage2D)        \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                            \
  X(PFNGLCREATESHADERPROC, glCreateShader)                              \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                            \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                  \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                            \
  X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                              \
  X(PFNGLDETACHSHADERPROC, glDetachShader)                              \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)      \
  X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                                \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)        \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)        \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)              \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                                  \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                        \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                      \
  X(PFNGLGETACTIVEUNIFORMBLOCKIVPROC, glGetActiveUniformBlockiv)        \
  X(PFNGLGETACTIVEUNIFORMNAMEPROC, glGetActiveUniformName)              \
  X(PFNGLGETACTIVEUNIFORMSIVPROC, glGetActiveUniformsiv)                \
  X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation)                    \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                    \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                              \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                      \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                \
  X(PFNGLGETUNIFORMBLOCKINDEXPROC, glGetUniformBlockIndex)              \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                  \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                \
  X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                              \
  X(PFNGLSTENCILFUNCSEPARATEPROC, glStencilFuncSeparate)                \
  X(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate)                    \
  X(PFNGLTEXSTORAGE2DPROC, glTexStorage2D)                              \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                                    \
  X(PFNGLUNIFORMBLOCKBINDINGPROC, glUniformBlockBinding)                \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                                  \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)

#define GL_DECLARE_ENTRY_POINT(type, name) extern type name;
GL_LOADED_ENTRY_POINTS(GL_DECLARE_ENTRY_POINT)
#undef GL_DECLARE_ENTRY_POINT

// Loads every entry point of the list from the context current on this
// thread. Null when all were found, else the name of the first missing one
// (the pointers found are set either way).
const char* gl_load_entry_points();
