# Where top-level windows live: SDL2 for the program (the page in the web
# build), a virtual screen for tests.
target_sources(platform PRIVATE
    host/host.cpp
    host/headless.cpp
)
if(DEMO_WEB)
    target_sources(platform PRIVATE host/browser.cpp)
else()
    target_sources(platform PRIVATE host/sdl.cpp)
    target_link_libraries(platform PRIVATE PkgConfig::SDL2)
endif()

# Linked into a test program, this picks the headless host before main runs.
add_library(platform_headless OBJECT host/use_headless.cpp)
target_include_directories(platform_headless PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(platform_headless PUBLIC platform)
