# Sound layer tests. The layer tests run on both targets; natively their
# device mixes into memory.
# A case that needs a sound device and finds none is reported as skipped.
demo_test(sound_layer_tests SOURCES layer/sound_layer_test.cpp layer/sound_wave_test.cpp LIBS sound_layer
    WIN32_SOURCES layer/sound_time_wine.cpp
    NATIVE_SOURCES support/sound_memory_output.cpp layer/sound_time_native.cpp NATIVE_LIBS platform_testing
    LABEL layer SKIP_WHEN "no sound device")
# The stand-in's device, buffers and mixer, and playback heard through it.
demo_test(sound_native_tests
    SOURCES layer/sound_mixer_test.cpp layer/sound_playback_test.cpp layer/sound_faults_native_test.cpp
    LIBS sound_layer platform_testing LABEL layer NATIVE_ONLY)
