// wvsprintfA and wsprintfA: the wsprintf format language, at most 1024
// characters of output; "l" means 32 bits as on Windows.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <windows.h>

namespace {

// Output is built in a string, and format characters stop being read once 1024 output characters
// exist. The result and its zero are then copied into buffer, which must hold 1025 bytes. Each
// conversion is rebuilt as a printf specification from its flags, width and precision.
int Format(LPSTR buffer, LPCSTR format, va_list arguments) {
    std::string out;
    for (const char* p = format; *p && out.size() < 1024; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            continue;
        }
        std::string flags;
        while (*p == '-' || *p == '#' || *p == '0') flags += *p++;
        std::string width;
        while (*p >= '0' && *p <= '9') width += *p++;
        std::string precision;
        if (*p == '.') {
            precision += *p++;
            while (*p >= '0' && *p <= '9') precision += *p++;
        }
        // The size prefix is dropped, so every integer is read as a 32-bit int.
        if (*p == 'l' || *p == 'h') ++p;
        char piece[1100];
        const std::string conversion = "%" + flags + width + precision;
        switch (*p) {
            case 'd':
            case 'i': std::snprintf(piece, sizeof piece, (conversion + "d").c_str(), static_cast<int32_t>(va_arg(arguments, int))); break;
            case 'u': std::snprintf(piece, sizeof piece, (conversion + "u").c_str(), static_cast<uint32_t>(va_arg(arguments, unsigned))); break;
            case 'x': std::snprintf(piece, sizeof piece, (conversion + "x").c_str(), static_cast<uint32_t>(va_arg(arguments, unsigned))); break;
            case 'X': std::snprintf(piece, sizeof piece, (conversion + "X").c_str(), static_cast<uint32_t>(va_arg(arguments, unsigned))); break;
            case 'c': std::snprintf(piece, sizeof piece, (conversion + "c").c_str(), va_arg(arguments, int)); break;
            case 's': {
                const char* s = va_arg(arguments, const char*);
                std::snprintf(piece, sizeof piece, (conversion + "s").c_str(), s ? s : "(null)");
                break;
            }
            // A lone '%' ends the format, so p steps back to let the loop's increment land on the
            // terminator, and nothing is output.
            case '\0': --p; piece[0] = '\0'; break;
            // An unknown conversion outputs only its letter, so "%5q" gives "q" and loses its
            // width.
            default: piece[0] = *p; piece[1] = '\0'; break;
        }
        out += piece;
    }
    // A single piece may overshoot the limit. For example, 1020 characters followed by a
    // 10-character piece make 1030, which is cut back to 1024.
    if (out.size() > 1024) out.resize(1024);
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return static_cast<int>(out.size());
}

}  // namespace

int WINAPI wvsprintfA(LPSTR buffer, LPCSTR format, va_list arguments) {
    if (buffer == nullptr || format == nullptr) return 0;
    try {
        return Format(buffer, format, arguments);
    } catch (const std::bad_alloc&) {
        // When memory runs out the caller still receives an empty, terminated string.
        buffer[0] = '\0';
        return 0;
    }
}

int WINAPIV wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int n = wvsprintfA(buffer, format, arguments);
    va_end(arguments);
    return n;
}
