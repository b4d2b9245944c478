# "DSOUND.DLL": device, secondary buffers and the mixer; output through SDL2.
target_sources(platform PRIVATE
    dsound/dsound.cpp
    dsound/controls.cpp
    dsound/mixer.cpp
    dsound/output_sdl.cpp
)
target_link_libraries(platform PRIVATE PkgConfig::SDL2)
