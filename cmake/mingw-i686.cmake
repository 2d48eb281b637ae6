# Cross build for 32-bit Windows with the POSIX-threads flavour of mingw-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Code for processors with SSE2 (every 32-bit Windows still in use has it),
# floating point in SSE registers, so that every double is computed as in
# the native build. The host may call in with the stack aligned to 4 bytes
# only; functions that need more align it themselves. Applied by the top
# CMakeLists.txt, so that a build folder made before picks it up too.
set(SELV_TARGET_COMPILE_OPTIONS -march=pentium4 -mtune=generic -msse2 -mfpmath=sse -mincoming-stack-boundary=2)
