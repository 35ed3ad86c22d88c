# The browser build (`make web`, configured by emcmake): WebAssembly through emscripten. The SDL2,
# SDL2_ttf, SDL2_image, FreeType and GoogleTest libraries come from scripts/build-web-libs, whose
# folder is WAVETAP_WEB_LIBS; the header-only JSON library is Debian's, seen through a root of
# its own. No threads (they would need cross-origin isolation), no benchmarks.
if(NOT WAVETAP_WEB_LIBS)
  message(FATAL_ERROR "WAVETAP_WEB_LIBS must name the folder scripts/build-web-libs printed")
endif()
set(WAVETAP_WEB_ROOT ${CMAKE_BINARY_DIR}/target-root)
file(MAKE_DIRECTORY ${WAVETAP_WEB_ROOT}/include ${WAVETAP_WEB_ROOT}/share/cmake)
file(CREATE_LINK /usr/include/nlohmann ${WAVETAP_WEB_ROOT}/include/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/share/cmake/nlohmann_json ${WAVETAP_WEB_ROOT}/share/cmake/nlohmann_json SYMBOLIC)
list(APPEND CMAKE_FIND_ROOT_PATH ${WAVETAP_WEB_LIBS} ${WAVETAP_WEB_ROOT})
set(CMAKE_PREFIX_PATH ${WAVETAP_WEB_LIBS} ${WAVETAP_WEB_ROOT})

set(WAVETAP_BENCH OFF CACHE BOOL "" FORCE)
set(WAVETAP_FUZZ OFF CACHE BOOL "" FORCE)
add_link_options(-sALLOW_MEMORY_GROWTH=1)
# The programs run under node (the headless runner, the unit tests) use the machine's files.
set(WAVETAP_NODE_LINK_OPTIONS -sENVIRONMENT=node -sNODERAWFS=1)
# Its compiler warns that the coroutine names under std::experimental (engine/portable.h) will go
# in a later release; this one has no others.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The toolchain's own folder holds a package file for SDL2 that would download SDL: ours first.
set(SDL2_DIR ${WAVETAP_WEB_LIBS}/lib/cmake/SDL2 CACHE PATH "SDL2 for the browser" FORCE)
# The game catches the JSON library's exceptions in places (a replay's bytes told apart from
# text): the toolchain's default would ignore every catch and stop at the throw.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
