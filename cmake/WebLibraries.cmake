# The C libraries the stand-in uses, built with Emscripten for the web target
# from the Debian source packages that tools/web-deps unpacks: zlib and
# libpng (images from memory) and FreeType (text). They take the names that
# the system libraries have in the native build: PNG::PNG and
# PkgConfig::FREETYPE.
set(DEMO_WEB_SOURCES "${PROJECT_SOURCE_DIR}/build/web-deps/sources" CACHE PATH
    "Where tools/web-deps unpacked zlib, libpng and FreeType")
foreach(name zlib libpng freetype)
    file(GLOB found LIST_DIRECTORIES true "${DEMO_WEB_SOURCES}/${name}[-0-9.]*")
    set(web_${name}_dir "")
    foreach(path ${found})
        if(IS_DIRECTORY ${path})
            set(web_${name}_dir ${path})
        endif()
    endforeach()
    if(NOT web_${name}_dir)
        message(FATAL_ERROR "No ${name} sources in ${DEMO_WEB_SOURCES}: run tools/web-deps first")
    endif()
endforeach()

add_library(web_zlib STATIC)
foreach(file adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees
             uncompr zutil)
    target_sources(web_zlib PRIVATE ${web_zlib_dir}/${file}.c)
endforeach()
target_include_directories(web_zlib SYSTEM PUBLIC ${web_zlib_dir})
target_compile_definitions(web_zlib PRIVATE HAVE_UNISTD_H)

add_library(web_png STATIC)
foreach(file png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite
             pngwtran pngwutil)
    target_sources(web_png PRIVATE ${web_libpng_dir}/${file}.c)
endforeach()
# libpng's default configuration, as its own build makes it.
configure_file(${web_libpng_dir}/scripts/pnglibconf.h.prebuilt ${CMAKE_CURRENT_BINARY_DIR}/web_png/pnglibconf.h COPYONLY)
target_include_directories(web_png SYSTEM PUBLIC ${web_libpng_dir} ${CMAKE_CURRENT_BINARY_DIR}/web_png)
target_link_libraries(web_png PUBLIC web_zlib)
add_library(PNG::PNG ALIAS web_png)

# FreeType's own build, as Debian configures it, with zlib from above (as
# Debian's links the system's) and none of its other optional libraries: the
# stand-in reads one TrueType font.
set(ZLIB_INCLUDE_DIR ${web_zlib_dir} CACHE PATH "" FORCE)
set(ZLIB_LIBRARY web_zlib CACHE STRING "" FORCE)
set(FT_REQUIRE_ZLIB ON CACHE BOOL "" FORCE)
foreach(dependency BZIP2 PNG HARFBUZZ BROTLI)
    set(FT_DISABLE_${dependency} ON CACHE BOOL "" FORCE)
endforeach()
set(SKIP_INSTALL_ALL ON)  # nothing of it goes into the program's installation
add_subdirectory(${web_freetype_dir} ${CMAKE_BINARY_DIR}/freetype EXCLUDE_FROM_ALL SYSTEM)
add_library(PkgConfig::FREETYPE ALIAS freetype)
