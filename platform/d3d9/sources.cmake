target_sources(platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/d3d9.cpp
    ${CMAKE_CURRENT_LIST_DIR}/queue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spans.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spans_avx2.cpp)
# Compiled for AVX2; the device calls into it only on processors that have it.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/spans_avx2.cpp PROPERTIES COMPILE_OPTIONS -mavx2)
