# The page, in site/ of the web build: its own files, the threaded program
# (this build, in site/threads) and the single-threaded one (site/single), a
# second build of the same sources without threads that this one makes in
# single/; the GUI font with its licence (site/font), and a gzip-compressed
# copy beside each big file, which the page fetches where the browser can
# unpack it. The page loads the program that the browser can run.
include(ExternalProject)
ExternalProject_Add(explosion-demo-single
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/single
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DDEMO_WEB_THREADS=OFF -DBUILD_TESTING=OFF -DDEMO_WERROR=${DEMO_WERROR}
               -DDEMO_WEB_SOURCES=${DEMO_WEB_SOURCES}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target explosion-demo
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)

set(site ${CMAKE_BINARY_DIR}/site)
set(page ${CMAKE_CURRENT_LIST_DIR})
set(page_files index.html demo-page.js windows.js input.js audio.js audio-worklet.js loader.js service-worker.js)
list(TRANSFORM page_files PREPEND ${page}/)
set(threads_dir $<TARGET_FILE_DIR:explosion-demo>)
set(single_dir ${CMAKE_BINARY_DIR}/single/demo)

# The constants the program and the page share.
set(protocol_js ${CMAKE_CURRENT_BINARY_DIR}/protocol.js)
add_custom_command(OUTPUT ${protocol_js}
    COMMAND ${CMAKE_COMMAND} -DHEADER=${PAGE_PROTOCOL_HEADER} -DOUTPUT=${protocol_js} -P ${page}/protocol.cmake
    DEPENDS ${PAGE_PROTOCOL_HEADER} ${page}/protocol.cmake
    VERBATIM)

# gzip -9, without name or time, so that the same file gives the same bytes.
set(compressed)
foreach(file threads/explosion-demo.wasm single/explosion-demo.wasm font/DejaVuSans.ttf)
    list(APPEND compressed ${site}/${file}.gz)
endforeach()

# Made anew each time, so that it holds what the page needs and nothing else.
add_custom_target(web_site ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${site}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${site}/threads ${site}/single ${site}/font
    COMMAND ${CMAKE_COMMAND} -E copy ${page_files} ${protocol_js} ${site}/
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/assets/icons/explosion-demo-32.png
            ${site}/icon.png
    COMMAND ${CMAKE_COMMAND} -E copy ${DEMO_FONT} ${site}/font/
    COMMAND ${CMAKE_COMMAND} -E copy ${DEMO_FONT_LICENSE} ${site}/font/LICENSE
    COMMAND ${CMAKE_COMMAND} -E copy ${threads_dir}/explosion-demo.js ${threads_dir}/explosion-demo.wasm
            ${threads_dir}/explosion-demo.worker.js ${site}/threads/
    COMMAND ${CMAKE_COMMAND} -E copy ${single_dir}/explosion-demo.js ${single_dir}/explosion-demo.wasm
            ${site}/single/
    COMMAND sh -c "for f in \"$@\"; do gzip -9nc \"\${f%.gz}\" > \"$f\"; done" gzip ${compressed}
    DEPENDS explosion-demo explosion-demo-single ${page_files} ${protocol_js}
    COMMENT "The page, with both programs, in ${site}"
    VERBATIM)
