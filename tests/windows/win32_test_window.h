// The platform's Win32 window of a Windows test program, made by whichever
// test asks first and shared by every later one.
#pragma once

// True when the platform's window exists, making it on the first call.
bool win32_test_window();
