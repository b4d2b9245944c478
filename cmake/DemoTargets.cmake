# Compile options shared by every target of the project.
add_library(demo_compile_options INTERFACE)
target_compile_options(demo_compile_options INTERFACE -Wall -Wextra
    # Single precision stays single precision: no fused multiply-add, and on
    # win32 SSE arithmetic instead of the x87's wider registers.
    -ffp-contract=off)
if(DEMO_WERROR)
    target_compile_options(demo_compile_options INTERFACE -Werror)
endif()
if(DEMO_WIN32)
    target_compile_options(demo_compile_options INTERFACE -msse2 -mfpmath=sse)
    target_compile_definitions(demo_compile_options INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX)
endif()

# The same, with the project's root as the include root ("window/window.h"),
# for everything but the stand-in, whose parts see only each other's public
# headers.
add_library(demo_options INTERFACE)
target_include_directories(demo_options INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(demo_options INTERFACE demo_compile_options)

# Web build: what a program run by node takes (tests, benchmarks): the host's
# files as they are, a fixed memory large enough for every test (a threaded
# module's memory that grows slows its JavaScript side), its exit code as
# node's, and main on a thread of its own, where it may wait for the threads
# it starts.
add_library(demo_node INTERFACE)
if(DEMO_WEB)
    target_link_options(demo_node INTERFACE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=512MB
        $<$<BOOL:${DEMO_WEB_THREADS}>:-sPROXY_TO_PTHREAD>)
endif()

# The platform under the system code: natively the project's stand-in
# (platform/CMakeLists.txt links it here); on win32 kernel32, which every
# program has, while each layer links the other Windows libraries it calls.
add_library(demo_platform INTERFACE)
