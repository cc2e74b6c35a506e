# The browser build (an emscripten configuration, see scripts/web.sh). Its dependencies are
# compiled here from the unpacked Debian source packages in RINTO_WEB_SOURCES, as static
# libraries of only the parts the player uses: SDL2 (canvas, WebGL context, browser events and
# Web Audio), libogg and Tremor, zlib and libpng for the host's pictures, tinyxml2.
set(RINTO_WEB_SOURCES "" CACHE PATH "Folder holding the unpacked Debian source packages")
set(RINTO_WEB_THREAD_POOL 16 CACHE STRING "Worker threads started with the page")

if(NOT IS_DIRECTORY "${RINTO_WEB_SOURCES}")
  message(FATAL_ERROR "RINTO_WEB_SOURCES must name the folder scripts/web.sh unpacks the sources into")
endif()

function(rinto_web_source out pattern)
  file(GLOB found LIST_DIRECTORIES true "${RINTO_WEB_SOURCES}/${pattern}")
  list(FILTER found EXCLUDE REGEX "\\.(tar|dsc|orig)")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one source folder ${pattern} in ${RINTO_WEB_SOURCES}, found: ${found}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

rinto_web_source(WEB_SDL_DIR "SDL2-*")
rinto_web_source(WEB_OGG_DIR "libogg-*")
rinto_web_source(WEB_TREMOR_DIR "libvorbisidec-*")
rinto_web_source(WEB_ZLIB_DIR "zlib-*")
rinto_web_source(WEB_PNG_DIR "libpng-*")
rinto_web_source(WEB_TINYXML2_DIR "tinyxml2-*")

# Every object shares the thread model: the page's memory is one SharedArrayBuffer.
add_compile_options(-pthread)
add_link_options(-pthread)
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

set(WEB_GENERATED "${CMAKE_BINARY_DIR}/web-deps")

# SDL2: video, events, timers, threads and audio only; the host draws with its own GL code.
# Compiled from a list with SDL's own emscripten configuration header: SDL's CMake probes the
# compiler a few hundred times, which costs minutes with emcc.
set(WEB_SDL_FOLDERS . atomic audio audio/dummy audio/emscripten cpuinfo dynapi events file filesystem/emscripten
    audio/disk libm loadso/dlopen locale locale/emscripten misc misc/emscripten stdlib thread thread/pthread timer
    timer/unix video video/emscripten video/yuv2rgb)
set(WEB_SDL_SOURCES "")
foreach(folder ${WEB_SDL_FOLDERS})
  file(GLOB found "${WEB_SDL_DIR}/src/${folder}/*.c")
  list(APPEND WEB_SDL_SOURCES ${found})
endforeach()
add_library(web_sdl2 STATIC EXCLUDE_FROM_ALL ${WEB_SDL_SOURCES})
target_include_directories(web_sdl2 SYSTEM PUBLIC "${WEB_SDL_DIR}/include")
target_include_directories(web_sdl2 PRIVATE "${WEB_SDL_DIR}/src" "${WEB_SDL_DIR}/src/video/khronos")
target_compile_definitions(web_sdl2 PRIVATE SDL_JOYSTICK_DISABLED=1
                           SDL_HAPTIC_DISABLED=1 SDL_SENSOR_DISABLED=1 SDL_POWER_DISABLED=1 SDL_RENDER_DISABLED=1
                           SDL_HIDAPI_DISABLED=1)
target_compile_options(web_sdl2 PRIVATE -w)

# libogg: its one generated header, then the two sources.
set(INCLUDE_INTTYPES_H 1)
set(INCLUDE_STDINT_H 1)
set(INCLUDE_SYS_TYPES_H 1)
set(SIZE16 int16_t)
set(USIZE16 uint16_t)
set(SIZE32 int32_t)
set(USIZE32 uint32_t)
set(SIZE64 int64_t)
set(USIZE64 uint64_t)
configure_file("${WEB_OGG_DIR}/include/ogg/config_types.h.in" "${WEB_GENERATED}/include/ogg/config_types.h" @ONLY)
file(COPY "${WEB_OGG_DIR}/include/ogg/ogg.h" "${WEB_OGG_DIR}/include/ogg/os_types.h"
     DESTINATION "${WEB_GENERATED}/include/ogg")
add_library(web_ogg STATIC EXCLUDE_FROM_ALL "${WEB_OGG_DIR}/src/bitwise.c" "${WEB_OGG_DIR}/src/framing.c")
target_include_directories(web_ogg SYSTEM PUBLIC "${WEB_GENERATED}/include")

# Tremor, the fixed-point decoder, with its headers where the system package puts them.
file(COPY "${WEB_TREMOR_DIR}/ivorbisfile.h" "${WEB_TREMOR_DIR}/ivorbiscodec.h" "${WEB_TREMOR_DIR}/config_types.h"
     DESTINATION "${WEB_GENERATED}/include/tremor")
set(WEB_TREMOR_SOURCES mdct block window synthesis info floor1 floor0 vorbisfile res012 mapping0 registry
    codebook sharedbook)
list(TRANSFORM WEB_TREMOR_SOURCES PREPEND "${WEB_TREMOR_DIR}/")
list(TRANSFORM WEB_TREMOR_SOURCES APPEND ".c")
add_library(web_tremor STATIC EXCLUDE_FROM_ALL ${WEB_TREMOR_SOURCES})
target_include_directories(web_tremor PRIVATE "${WEB_TREMOR_DIR}")
target_compile_options(web_tremor PRIVATE -w)
target_link_libraries(web_tremor PUBLIC web_ogg)

# zlib and libpng, decoding and encoding only (no gz files, no stdio helpers beyond libpng's own).
set(WEB_ZLIB_SOURCES adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil)
list(TRANSFORM WEB_ZLIB_SOURCES PREPEND "${WEB_ZLIB_DIR}/")
list(TRANSFORM WEB_ZLIB_SOURCES APPEND ".c")
add_library(web_zlib STATIC EXCLUDE_FROM_ALL ${WEB_ZLIB_SOURCES})
target_compile_definitions(web_zlib PRIVATE HAVE_UNISTD_H)
target_compile_options(web_zlib PRIVATE -w)
target_include_directories(web_zlib SYSTEM PUBLIC "${WEB_ZLIB_DIR}")

configure_file("${WEB_PNG_DIR}/scripts/pnglibconf.h.prebuilt" "${WEB_GENERATED}/include/pnglibconf.h" COPYONLY)
file(COPY "${WEB_PNG_DIR}/png.h" "${WEB_PNG_DIR}/pngconf.h" DESTINATION "${WEB_GENERATED}/include")
set(WEB_PNG_SOURCES png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans
    pngwio pngwrite pngwtran pngwutil)
list(TRANSFORM WEB_PNG_SOURCES PREPEND "${WEB_PNG_DIR}/")
list(TRANSFORM WEB_PNG_SOURCES APPEND ".c")
add_library(web_png STATIC EXCLUDE_FROM_ALL ${WEB_PNG_SOURCES})
target_compile_definitions(web_png PRIVATE PNG_ARM_NEON_OPT=0 PNG_INTEL_SSE_OPT=0)
target_compile_options(web_png PRIVATE -w)
target_include_directories(web_png SYSTEM PUBLIC "${WEB_GENERATED}/include")
target_link_libraries(web_png PUBLIC web_zlib)

add_library(web_tinyxml2 STATIC EXCLUDE_FROM_ALL "${WEB_TINYXML2_DIR}/tinyxml2.cpp")
target_compile_options(web_tinyxml2 PRIVATE -w)
target_include_directories(web_tinyxml2 SYSTEM PUBLIC "${WEB_TINYXML2_DIR}")

# The targets the rest of the build links, as the desktop's Dependencies.cmake names them.
add_library(rinto::gles INTERFACE IMPORTED)

add_library(rinto::vorbis INTERFACE IMPORTED)
target_link_libraries(rinto::vorbis INTERFACE web_tremor)
target_compile_definitions(rinto::vorbis INTERFACE RINTO_VORBIS_TREMOR=1)

add_library(rinto::runtime_deps INTERFACE IMPORTED)
target_link_libraries(rinto::runtime_deps INTERFACE rinto::vorbis web_tinyxml2)

add_library(rinto::host_deps INTERFACE IMPORTED)
target_link_libraries(rinto::host_deps INTERFACE web_sdl2 web_png Threads::Threads)

# What the linked player asks of the browser: WebGL 1 with client-side vertex arrays emulated
# (the render core draws from memory), threads started with the page (a thread created later
# would wait for the page to go idle, and a GL thread that waits for it never lets it), memory
# that grows, and a file system whose persistent folder the page mounts before main.
set(RINTO_WEB_LINK_OPTIONS
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sFULL_ES2=1
    -sPTHREAD_POOL_SIZE=${RINTO_WEB_THREAD_POOL}
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456 -sMAXIMUM_MEMORY=2147483648 -Wno-pthreads-mem-growth
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXIT_RUNTIME=0
    # What SDL's audio calls in emscripten's library without declaring it.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/host/web/library-functions.json"
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain']"
    -sENVIRONMENT=web,worker)

# Host sources that stand for the desktop's platform only; host/web/ has the browser's.
set(RINTO_HOST_DESKTOP_ONLY "/host/FrameLoop\\.cpp$|/host/GLDriver\\.cpp$|/host/OffscreenContext\\.cpp$|/host/FontRasterizer\\.cpp$|/host/movie/(FFmpeg|MovieDecoder|MovieEncoder|MovieInput)")
# Runtime sources on libraries the browser build lacks: the browser's transport replaces the
# libcurl one.
set(RINTO_SRC_DESKTOP_ONLY "/src/delivery/HttpClient\\.cpp$")
