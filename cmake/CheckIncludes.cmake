# Run as a test (cmake -DROOT=... -P CheckIncludes.cmake): fails when a
# source file includes a header by a path that climbs up ("../") or starts
# at the platform's folder ("platform/"). The stand-in's parts reach one
# another only through the include paths their links give them, and these
# two ways around them would compile all the same.
set(bad)
file(GLOB_RECURSE files
    ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp
    ${ROOT}/demo/*.h ${ROOT}/demo/*.cpp ${ROOT}/runtime/*.h ${ROOT}/runtime/*.cpp
    ${ROOT}/graphics/*.h ${ROOT}/graphics/*.cpp ${ROOT}/sound/*.h ${ROOT}/sound/*.cpp
    ${ROOT}/window/*.h ${ROOT}/window/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp
    ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp)
foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
        if(line MATCHES "\"(platform/|[^\"]*\\.\\./)")
            file(RELATIVE_PATH name ${ROOT} ${file})
            list(APPEND bad "${name}: ${line}")
        endif()
    endforeach()
endforeach()
if(bad)
    list(JOIN bad "\n" bad)
    message(FATAL_ERROR "Includes that go around the parts' include paths:\n${bad}")
endif()
list(LENGTH files count)
message(STATUS "${count} files, every include by its part's paths")
