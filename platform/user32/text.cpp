// Text in the GUI font, drawn with FreeType: DejaVu Sans (Debian's
// fonts-dejavu-core) at the size of Windows' 8-point dialog font. Letters are
// rendered once, when first drawn, and kept.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "internal.h"

namespace user32 {
namespace {

// A rendered letter: the bitmap's offset from the pen and baseline, its size, coverage bytes
// packed at width per row, and the pen advance in whole pixels.
struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> coverage;
};

// ascent and height are in pixels and keep these defaults when no face loads; tried makes loading
// happen only once.
struct Font {
    bool loaded = false;
    bool tried = false;
    int ascent = 11;
    int height = 13;
    std::map<unsigned char, Glyph> glyphs;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Loads the face on first use only. If FreeType fails to start or neither path opens, loaded stays
// false, and every letter then draws nothing and advances 6 pixels.
Font& GuiFont() {
    static Font font;
    if (font.tried) return font;
    font.tried = true;
    static const char* const paths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                        "/usr/share/fonts/dejavu/DejaVuSans.ttf"};
    if (FT_Init_FreeType(&font.library) != 0) return font;
    for (const char* path : paths)
        if (FT_New_Face(font.library, path, 0, &font.face) == 0) break;
    if (font.face == nullptr) return font;
    // Metrics are in 26.6 fixed point, so shifting by 6 gives whole pixels; for example, an
    // ascender of 704 becomes 11.
    FT_Set_Pixel_Sizes(font.face, 0, 11);
    font.ascent = static_cast<int>(font.face->size->metrics.ascender >> 6);
    font.height = static_cast<int>((font.face->size->metrics.ascender - font.face->size->metrics.descender) >> 6);
    font.loaded = true;
    return font;
}

const Glyph& RenderGlyph(Font& font, unsigned char c);

// Each letter is rendered once and stored in the map; references stay valid because std::map never
// moves elements on insert.
const Glyph& GlyphFor(Font& font, unsigned char c) {
    auto it = font.glyphs.find(c);
    if (it != font.glyphs.end()) return it->second;
    try {
        return RenderGlyph(font, c);
    } catch (const std::bad_alloc&) {
        static const Glyph blank;  // without memory the letter is left out
        return blank;
    }
}

const Glyph& RenderGlyph(Font& font, unsigned char c) {
    Glyph g;
    if (font.loaded && FT_Load_Char(font.face, c, FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot slot = font.face->glyph;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        g.advance = static_cast<int>(slot->advance.x >> 6);
        // Rows are copied one at a time because the bitmap's pitch can be wider than its width.
        g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
        for (int y = 0; y < g.rows; ++y)
            std::memcpy(&g.coverage[static_cast<size_t>(y) * static_cast<size_t>(g.width)],
                        slot->bitmap.buffer + y * slot->bitmap.pitch, static_cast<size_t>(g.width));
    } else {
        g.advance = 6;
    }
    return font.glyphs.emplace(c, std::move(g)).first->second;
}

// `over` laid on `under` with a coverage of `alpha` out of 255.
uint32_t Blend(uint32_t under, uint32_t over, unsigned alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        out |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

int FontAscent() { return GuiFont().ascent; }
int FontHeight() { return GuiFont().height; }

// Returns the text's width in pixels, and with draw false it only measures. Each byte is one
// glyph. The clip rect is cut to the surface, so every write lands inside the pixel buffer.
int DrawText(Window* top, const std::string& text, int x, int baseline, const RECT& clipRect, uint32_t colour,
             bool draw) {
    Font& font = GuiFont();
    Surface& s = top->surface;
    const RECT clip{std::max<LONG>(clipRect.left, 0), std::max<LONG>(clipRect.top, 0), std::min<LONG>(clipRect.right, s.width),
                    std::min<LONG>(clipRect.bottom, s.height)};
    int pen = x;
    for (unsigned char c : text) {
        const Glyph& g = GlyphFor(font, c);
        if (draw) {
            for (int gy = 0; gy < g.rows; ++gy) {
                const int py = baseline - g.top + gy;
                for (int gx = 0; gx < g.width; ++gx) {
                    const int px = pen + g.left + gx;
                    if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) continue;
                    const unsigned a = g.coverage[static_cast<size_t>(gy) * static_cast<size_t>(g.width) + static_cast<size_t>(gx)];
                    if (a == 0) continue;
                    uint32_t& p = s.pixels[static_cast<size_t>(py) * static_cast<size_t>(s.width) + static_cast<size_t>(px)];
                    p = Blend(p, colour, a);
                }
            }
        }
        pen += g.advance;
    }
    return pen - x;
}

}  // namespace user32
