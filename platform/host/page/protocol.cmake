# The page's protocol (include/page/protocol.h) for CMake and the page's script.
#
# Included: page_protocol_value(NAME VAR) sets VAR to the value of one of its
# constants, and the build is configured again when the header changes.
# Run as a script (cmake -DHEADER=... -DOUTPUT=... -P protocol.cmake): writes
# every constant as an ES module's export.
set(PAGE_PROTOCOL_HEADER ${CMAKE_CURRENT_LIST_DIR}/include/page/protocol.h)

function(page_protocol_constants header names values)
    file(STRINGS ${header} lines REGEX "^constexpr int [A-Za-z]+ = (0x[0-9A-Fa-f]+|[0-9]+);")
    set(n)
    set(v)
    foreach(line ${lines})
        string(REGEX REPLACE "^constexpr int ([A-Za-z]+) = ([0-9A-Fa-fx]+);.*" "\\1;\\2" pair "${line}")
        list(GET pair 0 name)
        list(GET pair 1 value)
        list(APPEND n ${name})
        list(APPEND v ${value})
    endforeach()
    set(${names} ${n} PARENT_SCOPE)
    set(${values} ${v} PARENT_SCOPE)
endfunction()

function(page_protocol_value name var)
    page_protocol_constants(${PAGE_PROTOCOL_HEADER} names values)
    list(FIND names ${name} at)
    if(at LESS 0)
        message(FATAL_ERROR "${PAGE_PROTOCOL_HEADER} has no constant ${name}")
    endif()
    list(GET values ${at} value)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PAGE_PROTOCOL_HEADER})
    set(${var} ${value} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND HEADER AND OUTPUT)
    page_protocol_constants(${HEADER} names values)
    set(text "// Made by the build from platform/host/page/include/page/protocol.h, which the program\n")
    string(APPEND text "// is built with: change that file, not this one.\n")
    foreach(name ${names})
        list(POP_FRONT values value)
        string(APPEND text "export const ${name} = ${value};\n")
    endforeach()
    file(WRITE ${OUTPUT}.new "${text}")
    file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
    file(REMOVE ${OUTPUT}.new)
endif()
