// The harness's window in the Windows build: the platform's Win32 window,
// whose OpenGL context the WGL backend makes.
#include "gl_test_window.h"

#include "win32_test_window.h"

bool gl_test_window() { return win32_test_window(); }
