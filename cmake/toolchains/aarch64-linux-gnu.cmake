# Debian arm64, run under qemu-aarch64-static:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(WATERCOLOR_CROSS_TRIPLE aarch64-linux-gnu)
set(WATERCOLOR_CROSS_PROCESSOR aarch64)
set(WATERCOLOR_CROSS_EMULATOR_NAME qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
