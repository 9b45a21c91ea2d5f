# Shared by the Debian cross toolchain files beside it: they set
# WATERCOLOR_CROSS_TRIPLE and WATERCOLOR_CROSS_PROCESSOR and the qemu
# user-mode emulator's name, then include this file. Compilers, libraries
# and pkg-config come from Debian's multiarch packages of that
# architecture (scripts/install-cross-deps.sh installs them).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${WATERCOLOR_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${WATERCOLOR_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${WATERCOLOR_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${WATERCOLOR_CROSS_TRIPLE})

# Only the target's libraries and packages; headers of /usr/include are
# shared between the architectures.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${WATERCOLOR_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# ctest runs every test program through the emulator, test discovery too.
# Given no -L: the emulated programs use the target's own loader and libc
# from the multiarch packages, under their usual paths.
find_program(WATERCOLOR_CROSS_EMULATOR ${WATERCOLOR_CROSS_EMULATOR_NAME} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WATERCOLOR_CROSS_EMULATOR})
