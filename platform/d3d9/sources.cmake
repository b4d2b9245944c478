target_sources(platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/d3d9.cpp
    ${CMAKE_CURRENT_LIST_DIR}/queue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spans.cpp)
# Compiled for AVX2 and AVX-512; the device calls into them only on processors
# that have them. WebAssembly has the SSE2 loops alone (as 128-bit SIMD).
if(NOT DEMO_WEB)
    target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/spans_avx2.cpp ${CMAKE_CURRENT_LIST_DIR}/spans_avx512.cpp)
    set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/spans_avx2.cpp PROPERTIES COMPILE_OPTIONS -mavx2)
    # GCC 12's AVX-512 shift intrinsics start from an undefined vector, which
    # it then reports as maybe uninitialised.
    set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/spans_avx512.cpp PROPERTIES COMPILE_OPTIONS
        "-mavx512f;-mavx512bw;-mavx512vl;$<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>")
endif()
