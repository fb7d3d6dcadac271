# Cross build for arm64 with Debian's aarch64-linux-gnu compiler and the :arm64 multiarch packages
# (headers in /usr/include, libraries in /usr/lib/aarch64-linux-gnu); programs run under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# pkg-config reads only the arm64 .pc files (and the architecture-free ones).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Multiarch keeps both architectures under one root: find_library picks the arm64 folder through
# CMAKE_LIBRARY_ARCHITECTURE, and nothing amd64-only is looked for in the system folders.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# ctest, test discovery and custom commands run the arm64 programs through user-mode emulation;
# the arm64 loader and libraries are found from the host's root.
find_program(GZ_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GZ_QEMU_AARCH64} -L /)
