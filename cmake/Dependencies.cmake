# Every dependency comes from the system's packages (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(VORBISIDEC IMPORTED_TARGET vorbisidec)
pkg_check_modules(VORBISFILE IMPORTED_TARGET vorbisfile)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
# SHA-256 of downloads, with the CPU's hash instructions where there are some.
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)

add_library(rinto::gles INTERFACE IMPORTED)
target_link_libraries(rinto::gles INTERFACE PkgConfig::GLESV2)

# The fixed-point decoder is preferred; the floating-point one serves the same calls.
add_library(rinto::vorbis INTERFACE IMPORTED)
if(VORBISIDEC_FOUND)
  target_link_libraries(rinto::vorbis INTERFACE PkgConfig::VORBISIDEC PkgConfig::OGG)
  target_compile_definitions(rinto::vorbis INTERFACE RINTO_VORBIS_TREMOR=1)
elseif(VORBISFILE_FOUND)
  target_link_libraries(rinto::vorbis INTERFACE PkgConfig::VORBISFILE PkgConfig::OGG)
else()
  message(FATAL_ERROR "Neither vorbisidec nor vorbisfile was found")
endif()

add_library(rinto::runtime_deps INTERFACE IMPORTED)
target_link_libraries(rinto::runtime_deps INTERFACE rinto::vorbis PkgConfig::CURL PkgConfig::TINYXML2
  PkgConfig::LIBCRYPTO)

add_library(rinto::host_deps INTERFACE IMPORTED)
target_link_libraries(rinto::host_deps INTERFACE PkgConfig::SDL2 PkgConfig::EGL PkgConfig::FREETYPE
  PkgConfig::PNG PkgConfig::FFMPEG PkgConfig::ZLIB Threads::Threads)

# The floating-point libvorbis under the tools' encoder exports the same names as the fixed-point
# decoder (vorbis_info_init, vorbis_block_init, ...) with other layouts, and tools and tests hold
# both in one process. So the encoder is linked from the static libraries with its names kept
# out of the dynamic symbol table: each library then binds only to itself.
add_library(rinto::vorbisenc INTERFACE IMPORTED)
find_library(VORBISENC_STATIC_LIBRARY libvorbisenc.a)
find_library(VORBIS_STATIC_LIBRARY libvorbis.a)
if(VORBISIDEC_FOUND AND VORBISENC_STATIC_LIBRARY AND VORBIS_STATIC_LIBRARY)
  target_include_directories(rinto::vorbisenc INTERFACE ${VORBISENC_INCLUDE_DIRS})
  target_link_libraries(rinto::vorbisenc INTERFACE ${VORBISENC_STATIC_LIBRARY} ${VORBIS_STATIC_LIBRARY}
    PkgConfig::OGG m)
  target_link_options(rinto::vorbisenc INTERFACE "LINKER:--exclude-libs,libvorbisenc.a:libvorbis.a")
elseif(VORBISIDEC_FOUND)
  message(FATAL_ERROR "The tools need libvorbisenc.a and libvorbis.a beside libvorbisidec")
else()
  target_link_libraries(rinto::vorbisenc INTERFACE PkgConfig::VORBISENC)
endif()

# The HTTP server of `rinto-tool serve` and of the tests' loopback servers. Debian builds it as a
# library; its header must be compiled with the library's own definitions (the pkg-config flags).
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

add_library(rinto::tool_deps INTERFACE IMPORTED)
target_link_libraries(rinto::tool_deps INTERFACE PkgConfig::FREETYPE PkgConfig::PNG rinto::vorbisenc
  PkgConfig::ZLIB PkgConfig::HTTPLIB)

find_path(HTTPLIB_INCLUDE_DIR httplib.h)
