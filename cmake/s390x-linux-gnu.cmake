# Cross build for s390x, a big-endian machine, with Debian's cross compiler
# (g++-s390x-linux-gnu, libc6-dev-s390x-cross). Test programs, and the
# programs that the black-box tests start, run under QEMU's user mode.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)

set(s390x_sysroot /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${s390x_sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L points QEMU at the target's dynamic loader and libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L ${s390x_sysroot})

# The host's GoogleTest is built for the host: build it from its sources.
set(GTEST_FROM_SOURCE ON CACHE BOOL "Build GoogleTest from its sources")
