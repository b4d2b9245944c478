# Graphics layer tests. The layer tests run on both targets: natively over
# the stand-in with the headless host, for win32 under Wine's d3d9 and d3dx9.
demo_test(graphics_layer_tests
    SOURCES support/graphics_support.cpp layer/graphics_init_test.cpp layer/graphics_screen_test.cpp
            layer/graphics_draw_test.cpp
    LIBS demo_draw graphics_test_support LABEL layer DESKTOP
    PARTS "GraphicsInitTest.*:Screen*:Cases/*" "GraphicsDrawTest.*" "Pairs/*"
    NATIVE_SOURCES layer/graphics_init_native_test.cpp layer/graphics_mip_native_test.cpp
                   layer/graphics_paths_native_test.cpp layer/graphics_limits_native_test.cpp
    NATIVE_LIBS demo_assets platform_testing platform_headless)
if(DEMO_WIN32)
    # GraphicsInit with D3DX9 libraries disabled in Wine: the search goes on
    # to the next version, and fails when none is left.
    add_test(NAME graphics_layer_tests.d3dx24 COMMAND graphics_layer_tests --gtest_filter=GraphicsInitTest.*)
    add_test(NAME graphics_layer_tests.no_d3dx COMMAND graphics_layer_tests --gtest_filter=GraphicsInitTest.*)
    set_tests_properties(graphics_layer_tests.d3dx24 PROPERTIES
        ENVIRONMENT "WINEDLLOVERRIDES=d3dx9_27,d3dx9_26,d3dx9_25=d\;mscoree,mshtml=;GRAPHICS_EXPECT_D3DX=d3dx9_24.dll")
    set_tests_properties(graphics_layer_tests.no_d3dx PROPERTIES
        ENVIRONMENT "WINEDLLOVERRIDES=d3dx9_27,d3dx9_26,d3dx9_25,d3dx9_24=d\;mscoree,mshtml=;GRAPHICS_EXPECT_D3DX=none")
    set_tests_properties(graphics_layer_tests.d3dx24 graphics_layer_tests.no_d3dx PROPERTIES
        FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77 LABELS "win32;layer;graphics")
endif()

# The reference pictures: the fixed scenes as Direct3D 9 with D3DX9 draws
# them, compiled into the test with an index by scene name.
include(${PROJECT_SOURCE_DIR}/cmake/EmbedAssets.cmake)
file(GLOB REFERENCE_PICTURES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/reference/*.png)
set(reference_embedded)
set(reference_declarations)
set(reference_entries)
foreach(picture ${REFERENCE_PICTURES})
    get_filename_component(stem ${picture} NAME_WE)
    string(MAKE_C_IDENTIFIER "ReferencePicture_${stem}" symbol)
    list(APPEND reference_embedded ${picture} ${symbol})
    string(APPEND reference_declarations "extern const unsigned char ${symbol}[];\nextern const int32_t ${symbol}Size;\n")
    string(APPEND reference_entries "    {\"${stem}\", ${symbol}, &${symbol}Size},\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/reference_index.cpp CONTENT
"// Generated from tests/data/reference at configure time. Do not edit.
#include \"reference_pictures.h\"
@reference_declarations@
const ReferencePicture ReferencePictures[] = {
@reference_entries@    {nullptr, nullptr, nullptr},
};
const int ReferencePictureCount = static_cast<int>(sizeof ReferencePictures / sizeof ReferencePictures[0]) - 1;
" @ONLY)
demo_test(graphics_reference_tests
    SOURCES layer/graphics_reference_test.cpp support/graphics_support.cpp ${CMAKE_CURRENT_BINARY_DIR}/reference_index.cpp
    LIBS reference_scenes demo_draw LABEL layer DESKTOP NATIVE_LIBS platform_testing platform_headless)
if(DEMO_WIN32)
    # The pictures were made with the GL's anisotropic filtering hidden from
    # Wine, as the tool explains; the comparison runs the same way.
    set_tests_properties(graphics_reference_tests PROPERTIES ENVIRONMENT
        "MESA_EXTENSION_OVERRIDE=-GL_EXT_texture_filter_anisotropic -GL_ARB_texture_filter_anisotropic")
endif()
target_include_directories(graphics_reference_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/layer)
demo_embed_assets(graphics_reference_tests FILES ${reference_embedded})
