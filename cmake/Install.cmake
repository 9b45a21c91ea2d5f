# What cmake --install lays out, under any prefix:
#   bin/watercolor-host
#   lib/libtilmoWaterColor.so, lib/libtilmoKivCommon.so (and on desktops the
#     Android log's stand-in and the host kit)
#   include/tilmowatercolor/{engine,kivcommon,hostkit}/...
#   lib/cmake/TilmoWaterColor/ (find_package) and lib/pkgconfig/tilmowatercolor.pc
#   share/doc/tilmowatercolor/: the README and the guides it points to, and
#     the example host's source with sample gesture files
# Every binary finds the libraries relative to itself, so the tree runs
# wherever it is moved. Parts that an Android build does not make are
# installed only where their targets exist.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(WATERCOLOR_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/TilmoWaterColor)
file(RELATIVE_PATH WATERCOLOR_BIN_TO_LIB
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})

# Every installed binary is linked with its installed search path, also in
# the build tree: CMake would otherwise link the build tree's path padded
# with ':' (room for rewriting it on install), and an empty element makes
# the loader search the folder the program is started from. The libraries
# lie side by side in both trees.
#
# Hosts load and link the libraries by these exact names: no version suffix
# and no soname link.
set_target_properties(tilmoKivCommon PROPERTIES EXPORT_NAME KivCommon INSTALL_RPATH "$ORIGIN"
  BUILD_WITH_INSTALL_RPATH ON)
set_target_properties(tilmoWaterColor PROPERTIES EXPORT_NAME WaterColor INSTALL_RPATH "$ORIGIN"
  BUILD_WITH_INSTALL_RPATH ON)
# The engine's headers name EGL and GLES 2 types; the package finds them on
# the host's machine.
target_link_libraries(tilmoKivCommon INTERFACE $<INSTALL_INTERFACE:TilmoWaterColor::GLES2>)

# The Android log: our stand-in library on desktops, the platform's on
# Android; the libraries link it, so the package names it too.
set_property(TARGET androidlog PROPERTY INTERFACE_INCLUDE_DIRECTORIES
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
set_target_properties(androidlog PROPERTIES EXPORT_NAME AndroidLog)
get_target_property(watercolor_log_type androidlog TYPE)
if(watercolor_log_type STREQUAL "SHARED_LIBRARY")
  set_target_properties(androidlog PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
endif()
set(watercolor_export_targets androidlog tilmoKivCommon tilmoWaterColor)
set(WATERCOLOR_PC_LIBS "-ltilmoKivCommon")
if(TARGET tilmoHostKit)
  list(APPEND watercolor_export_targets tilmoHostKit)
  # The kit is a static library: its loader's dlopen comes with it.
  set(WATERCOLOR_PC_LIBS "-ltilmoHostKit -ltilmoKivCommon")
  foreach(library IN LISTS CMAKE_DL_LIBS)
    string(APPEND WATERCOLOR_PC_LIBS " -l${library}")
  endforeach()
  install(FILES
    ${PROJECT_SOURCE_DIR}/hostkit/HeadlessEGL.h
    ${PROJECT_SOURCE_DIR}/hostkit/Picture.h
    ${PROJECT_SOURCE_DIR}/hostkit/GeneratedPictures.h
    ${PROJECT_SOURCE_DIR}/hostkit/Plugin.h
    DESTINATION ${WATERCOLOR_INSTALL_INCLUDEDIR}/hostkit)
endif()
install(TARGETS ${watercolor_export_targets} EXPORT TilmoWaterColorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

if(TARGET watercolor-host)
  # The second element is the build tree's layout (host/ beside the
  # libraries); in an installed tree it is the prefix, which holds none.
  set_target_properties(watercolor-host PROPERTIES
    INSTALL_RPATH "$ORIGIN/${WATERCOLOR_BIN_TO_LIB};$ORIGIN/.." BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS watercolor-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The engine's interface, its ready-made picture record, and the host's
# view of the scene with its offset checks.
file(GLOB watercolor_engine_headers ${PROJECT_SOURCE_DIR}/engine/*.h)
install(FILES ${watercolor_engine_headers} DESTINATION ${WATERCOLOR_INSTALL_INCLUDEDIR}/engine)
install(FILES ${PROJECT_SOURCE_DIR}/kivcommon/MemoryTexture.h
  DESTINATION ${WATERCOLOR_INSTALL_INCLUDEDIR}/kivcommon)
install(FILES ${PROJECT_SOURCE_DIR}/hostkit/HostScene.h
  DESTINATION ${WATERCOLOR_INSTALL_INCLUDEDIR}/hostkit)

# What a packager ships for people: the README keeps its links into docs/
# and examples/ because both sit beside it as in the repository.
set(WATERCOLOR_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tilmowatercolor)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${WATERCOLOR_DOC_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${WATERCOLOR_DOC_DIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${WATERCOLOR_DOC_DIR}/examples)

install(EXPORT TilmoWaterColorTargets NAMESPACE TilmoWaterColor::
  DESTINATION ${WATERCOLOR_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TilmoWaterColorConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TilmoWaterColorConfig.cmake
  INSTALL_DESTINATION ${WATERCOLOR_PACKAGE_DIR})
# Before 1.0 a minor release may change the scene's layout.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TilmoWaterColorConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/TilmoWaterColorConfig.cmake
  ${PROJECT_BINARY_DIR}/TilmoWaterColorConfigVersion.cmake
  DESTINATION ${WATERCOLOR_PACKAGE_DIR})

# The prefix is taken from where the file lies, so a moved tree still holds.
file(RELATIVE_PATH WATERCOLOR_PC_TO_PREFIX
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" WATERCOLOR_PC_TO_PREFIX "${WATERCOLOR_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tilmowatercolor.pc.in
  ${PROJECT_BINARY_DIR}/tilmowatercolor.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tilmowatercolor.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
