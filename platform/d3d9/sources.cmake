target_sources(platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/d3d9.cpp
    ${CMAKE_CURRENT_LIST_DIR}/levels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/queue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/schedule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/loops.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instruments.cpp)
# The loops (loops.cpp's table), each compiled for the processor features
# its name starts with; the device runs one only where the processor has
# them. WebAssembly has those without x86 features, as 128-bit SIMD.
file(GLOB d3d9_loops CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/loops/*.cpp)
foreach(loop ${d3d9_loops})
    get_filename_component(name ${loop} NAME)
    if(name MATCHES "^avx512vbmi_")
        set(flags -mavx512f -mavx512bw -mavx512vl -mavx512vbmi)
    elseif(name MATCHES "^avx512_")
        set(flags -mavx512f -mavx512bw -mavx512vl)
    elseif(name MATCHES "^avx2_")
        set(flags -mavx2)
    else()
        set(flags)
    endif()
    if(flags AND DEMO_WEB)
        continue()
    endif()
    if(name MATCHES "^avx512")
        # GCC 12's AVX-512 shift intrinsics start from an undefined vector,
        # which it then reports as maybe uninitialised.
        list(APPEND flags $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
    endif()
    target_sources(platform PRIVATE ${loop})
    set_source_files_properties(${loop} PROPERTIES COMPILE_OPTIONS "${flags}")
endforeach()
