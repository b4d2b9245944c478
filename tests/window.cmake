# Window layer tests. The layer tests run on both targets: natively on the
# headless host, for win32 under Wine on the fixture's Xvfb.
demo_test(window_layer_tests
    SOURCES layer/window_open_test.cpp layer/window_gadget_test.cpp layer/window_event_test.cpp
            layer/window_platform_test.cpp
    LIBS window_layer NATIVE_LIBS platform_headless LABEL layer DESKTOP)
# The stand-in's own workings: pixels of the virtual screen, injected input.
demo_test(window_native_tests SOURCES layer/window_native_test.cpp layer/window_faults_native_test.cpp
    LIBS window_layer platform_testing platform_headless LABEL layer NATIVE_ONLY)

# Real input and changes of the host window, on the program's window: under
# Wine alone on the display, since it moves the mouse and the focus.
demo_test(window_host_tests SOURCES layer/window_host_test.cpp LIBS window_layer LABEL layer
    WIN32_SOURCES layer/window_input_wine.cpp
    NATIVE_SOURCES layer/window_input_native.cpp NATIVE_LIBS platform_testing platform_headless)
if(DEMO_WIN32)
    set_tests_properties(window_host_tests PROPERTIES RUN_SERIAL TRUE)
elseif(NOT DEMO_WEB)
    # End to end on the SDL host, under an Xvfb of its own, driven with xdotool.
    add_executable(window_e2e e2e/window_events.cpp)
    target_link_libraries(window_e2e PRIVATE window_layer demo_options)
    add_test(NAME window_e2e
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/window_events.sh $<TARGET_FILE:window_e2e>
                ${CMAKE_CURRENT_BINARY_DIR}/window_e2e_run)
    set_tests_properties(window_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS "e2e;window")

    # Without any display the message box writes to stderr and returns OK.
    add_executable(window_no_display e2e/no_display.cpp)
    target_link_libraries(window_no_display PRIVATE window_layer platform_user32 demo_options)
    add_test(NAME window_no_display
        COMMAND sh -c "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= \"$0\" 2>&1 | grep -qx 'Error: The graphics runtime is missing.'"
                $<TARGET_FILE:window_no_display>)
    set_tests_properties(window_no_display PROPERTIES LABELS "e2e;window" TIMEOUT 60)
endif()
