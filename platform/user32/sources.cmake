# user32, gdi32 and comctl32 of the stand-in: windows, messages, the BUTTON
# control, the message box, painting and text (FreeType, DejaVu Sans).
target_sources(platform PRIVATE
    user32/class.cpp
    user32/window.cpp
    user32/position.cpp
    user32/focus.cpp
    user32/message.cpp
    user32/accelerators.cpp
    user32/timers.cpp
    user32/defproc.cpp
    user32/paint.cpp
    user32/text.cpp
    user32/button.cpp
    user32/msgbox.cpp
    user32/input.cpp
    user32/format.cpp
    user32/hosts.cpp
    user32/testing.cpp
)
target_link_libraries(platform PRIVATE PkgConfig::FREETYPE)
