// The one offscreen OpenGL window of a test program (SDL's offscreen driver:
// EGL on Mesa's llvmpipe), made by whichever test asks first and shared by
// every later one, whatever order the tests run in.
#pragma once

// True when the platform's window exists, making it on the first call.
bool gl_test_window();
