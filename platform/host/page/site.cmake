# The page, in site/ of the web build: its own files, the threaded program
# (this build, in site/threads) and the single-threaded one (site/single), a
# second build of the same sources without threads that this one makes in
# single/. The page loads the one that the browser can run.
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
set(threads_files)
set(single_files)
foreach(suffix js wasm data)
    list(APPEND threads_files $<TARGET_FILE_DIR:explosion-demo>/explosion-demo.${suffix})
    list(APPEND single_files ${CMAKE_BINARY_DIR}/single/demo/explosion-demo.${suffix})
endforeach()
add_custom_target(web_site ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${site}/threads ${site}/single
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page}/index.html ${page}/demo-page.js ${site}/
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/assets/icons/explosion-demo-32.png
            ${site}/icon.png
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${threads_files}
            $<TARGET_FILE_DIR:explosion-demo>/explosion-demo.worker.js ${site}/threads/
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${single_files} ${site}/single/
    DEPENDS explosion-demo explosion-demo-single ${page}/index.html ${page}/demo-page.js
    COMMENT "The page, with both programs, in ${site}"
    VERBATIM)
