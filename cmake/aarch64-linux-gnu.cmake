# Cross build for 64-bit ARM (the phones' processor) with Debian's aarch64-linux-gnu toolchain.
# Target programs run here under user-mode emulation: CMake's test discovery and CTest start them
# through qemu-aarch64 with the target's library root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(WAVETAP_TARGET_ROOT /usr/aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries, headers and packages come from the target's root (and from any root the build adds,
# such as the one GoogleTest is built into); programs run during the build are the host's.
list(APPEND CMAKE_FIND_ROOT_PATH ${WAVETAP_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(WAVETAP_QEMU_AARCH64 qemu-aarch64)
if(WAVETAP_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WAVETAP_QEMU_AARCH64} -L ${WAVETAP_TARGET_ROOT})
endif()
