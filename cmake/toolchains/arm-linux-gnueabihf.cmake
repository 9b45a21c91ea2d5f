# Debian armhf (32-bit ARM, ILP32), run under qemu-arm-static:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(WATERCOLOR_CROSS_TRIPLE arm-linux-gnueabihf)
set(WATERCOLOR_CROSS_PROCESSOR armv7l)
set(WATERCOLOR_CROSS_EMULATOR_NAME qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
