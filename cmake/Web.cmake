# The browser build (configured with emscripten's CMake toolchain by scripts/web.sh): the engine with
# its web back ends, the instrument's code and the page. The libraries come built for wasm in
# GZ_WEB_DEPS; the resources are the native build's (GZ_HOST_BUILD), made by its generators.
set(GZ_WEB_DEPS ${CMAKE_BINARY_DIR}/deps/prefix CACHE PATH "TinyXML-2, SQLite, mpg123, LAME, libsndfile built for wasm")
set(GZ_HOST_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "native build whose generated resources the page packages")
set(GZ_RESOURCES_DIR ${GZ_HOST_BUILD}/Resources CACHE INTERNAL "generated resources")
# Wasm SIMD (128-bit) makes the mixer about five times faster; every browser since 2023 has it.
option(GZ_WEB_SIMD "Build with wasm SIMD" ON)

# Shared memory for the mixer thread and the worklet: every object is built for pthreads.
add_compile_options(-pthread)
add_link_options(-pthread)
if(GZ_WEB_SIMD)
  add_compile_options(-msimd128)
endif()

function(gz_web_library target file)
  if(NOT EXISTS ${GZ_WEB_DEPS}/lib/${file})
    message(FATAL_ERROR "${GZ_WEB_DEPS}/lib/${file} not found: scripts/web.sh builds it")
  endif()
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${GZ_WEB_DEPS}/include
                        INTERFACE_LINK_LIBRARIES "${GZ_WEB_DEPS}/lib/${file};${ARGN}")
endfunction()
# The same names the native build's packages give, so the engine and Classes link them alike.
gz_web_library(PkgConfig::TINYXML2 libtinyxml2.a)
gz_web_library(SQLite::SQLite3 libsqlite3.a)
gz_web_library(PkgConfig::SNDFILE libsndfile.a ${GZ_WEB_DEPS}/lib/libmpg123.a ${GZ_WEB_DEPS}/lib/libmp3lame.a)
add_library(Threads::Threads INTERFACE IMPORTED)

add_subdirectory(engine)
add_subdirectory(Classes)
add_subdirectory(host)
add_subdirectory(web)
# The browser tests of the page built here (scripts/web.sh test or ctest -L browser).
enable_testing()
add_subdirectory(tests/web/suites)

# The mixer's cost per buffer in wasm (run under node by scripts/web.sh bench), as natively.
add_executable(audio_mix_count ${CMAKE_SOURCE_DIR}/bench/audio/MixCount.cpp)
target_include_directories(audio_mix_count PRIVATE ${CMAKE_SOURCE_DIR}/engine/testing/include)
target_link_libraries(audio_mix_count PRIVATE engine PkgConfig::SNDFILE)
target_link_options(audio_mix_count PRIVATE -sENVIRONMENT=node,worker -sINITIAL_MEMORY=134217728
                    -sALLOW_MEMORY_GROWTH=1 -Wno-pthreads-mem-growth -sEXIT_RUNTIME=1)
