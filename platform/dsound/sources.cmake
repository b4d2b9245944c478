# "DSOUND.DLL": device, secondary buffers and the mixer; output through SDL2
# (Web Audio in the web build).
target_sources(platform PRIVATE
    dsound/dsound.cpp
    dsound/controls.cpp
    dsound/mixer.cpp
)
if(DEMO_WEB)
    target_sources(platform PRIVATE dsound/output_web.cpp)
else()
    target_sources(platform PRIVATE dsound/output_sdl.cpp)
    target_link_libraries(platform PRIVATE PkgConfig::SDL2)
endif()
