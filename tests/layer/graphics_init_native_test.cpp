// GraphicsInit's search order and failure cases, with libraries and entries
// withdrawn from or added to the stand-in's module table.
#include "graphics_support.h"
#include "testing.h"

namespace {

// SetUp and TearDown both reset the graphics state, so each test starts with nothing initialised.
// TearDown also restores the module table, so a library or entry that one test withdrew or added
// is back in place for the next.
class GraphicsInitModulesTest : public ::testing::Test {
protected:
    void SetUp() override { GraphicsReset(); }
    void TearDown() override {
        GraphicsReset();
        PlatformModulesRestore();
    }
};

struct SearchCase {
    const char* name;
    std::vector<const char*> present;  // D3DX9 libraries in the table besides none
    const char* chosen;                // nullptr: GraphicsInit fails
};

class GraphicsSearchOrderTest : public GraphicsInitModulesTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(GraphicsSearchOrderTest, PicksTheHighestVersionPresent) {
    const SearchCase& c = GetParam();
    // Each requested 26, 25 or 24 library is added as a copy of D3DX9_27.dll under the lower name,
    // so it has the same entries. D3DX9_27.dll is in the table from the start and is withdrawn
    // below unless the case lists it.
    for (const char* name : {"D3DX9_26.dll", "D3DX9_25.dll", "D3DX9_24.dll"}) {
        for (const char* wanted : c.present)
            if (std::string(wanted) == name) {
                ASSERT_TRUE(PlatformModuleAddCopy(name, "D3DX9_27.dll"));
            }
    }
    // keep27 is true only when the case lists D3DX9_27.dll. For "below27" it stays false, 27 is
    // withdrawn, and the search has to fall through to 26.
    bool keep27 = false;
    for (const char* wanted : c.present) keep27 = keep27 || std::string(wanted) == "D3DX9_27.dll";
    if (!keep27) {
        ASSERT_TRUE(PlatformModuleWithdraw("D3DX9_27.dll"));
    }

    int32_t result = GraphicsInit();
    // With no D3DX9 library, GraphicsInit returns 0 but still holds a Direct3D object, because
    // D3D9 is loaded before any D3DX9 library is searched for.
    if (!c.chosen) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(GraphicsState.d3dxLibrary, nullptr);
        EXPECT_NE(GraphicsState.direct3d, nullptr);
        return;
    }
    EXPECT_NE(result, 0);
    EXPECT_EQ(GraphicsState.d3dxLibrary, GetModuleHandleA(c.chosen));
    // No other candidate may show a load. For "all", only 27 is loaded and 26, 25 and 24 stay at
    // 0, so the search stops at the first library it finds rather than loading several.
    for (const char* other : {"D3DX9_27.dll", "D3DX9_26.dll", "D3DX9_25.dll", "D3DX9_24.dll"}) {
        if (std::string(other) != c.chosen) {
            EXPECT_EQ(PlatformModuleLoadCount(other), 0) << other;
        }
    }
}

// The generator lambda names each instance by its name field, so names must be unique and usable
// as test names.
INSTANTIATE_TEST_SUITE_P(
    Libraries, GraphicsSearchOrderTest,
    ::testing::Values(SearchCase{"only27", {"D3DX9_27.dll"}, "D3DX9_27.dll"},
                      SearchCase{"only24", {"D3DX9_24.dll"}, "D3DX9_24.dll"},
                      SearchCase{"all", {"D3DX9_27.dll", "D3DX9_26.dll", "D3DX9_25.dll", "D3DX9_24.dll"},
                                 "D3DX9_27.dll"},
                      SearchCase{"below27", {"D3DX9_26.dll", "D3DX9_25.dll", "D3DX9_24.dll"}, "D3DX9_26.dll"},
                      SearchCase{"25and24", {"D3DX9_25.dll", "D3DX9_24.dll"}, "D3DX9_25.dll"},
                      SearchCase{"none", {}, nullptr}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// Without D3D9 the heap is still created, which shows it is made before D3D9 is looked for. No
// D3DX9 library is ever tried.
TEST_F(GraphicsInitModulesTest, WithoutD3d9NoD3dxLibraryIsTried) {
    ASSERT_TRUE(PlatformModuleWithdraw("D3D9.dll"));
    EXPECT_EQ(GraphicsInit(), 0);
    EXPECT_NE(GraphicsState.heap, nullptr);
    EXPECT_EQ(GraphicsState.d3d9Library, nullptr);
    EXPECT_EQ(GraphicsState.direct3d, nullptr);
    EXPECT_EQ(PlatformModuleLoadCount("D3DX9_27.dll"), 0);
}

// The D3D9 library stays loaded when its entry is missing. Without a Direct3D object the D3DX9
// search is skipped.
TEST_F(GraphicsInitModulesTest, WithoutDirect3DCreate9ItFails) {
    ASSERT_TRUE(PlatformModuleWithdrawEntry("D3D9.dll", "Direct3DCreate9"));
    EXPECT_EQ(GraphicsInit(), 0);
    EXPECT_NE(GraphicsState.d3d9Library, nullptr);
    EXPECT_EQ(GraphicsState.direct3d, nullptr);
    EXPECT_EQ(PlatformModuleLoadCount("D3DX9_27.dll"), 0);
}

// A missing D3DXMatrixMultiply makes GraphicsInit fail, yet the library handle is kept and later
// entries such as scaling are still filled in. So every entry is looked up before the result is
// decided.
TEST_F(GraphicsInitModulesTest, WithoutMatrixMultiplyItFailsButKeepsTheLibrary) {
    ASSERT_TRUE(PlatformModuleWithdrawEntry("D3DX9_27.dll", "D3DXMatrixMultiply"));
    EXPECT_EQ(GraphicsInit(), 0);
    EXPECT_EQ(GraphicsState.d3dxLibrary, GetModuleHandleA("D3DX9_27.dll"));
    EXPECT_EQ(GraphicsState.d3dxEntries[D3DXEntryMatrixMultiply], nullptr);
    EXPECT_NE(GraphicsState.d3dxEntries[D3DXEntryMatrixScaling], nullptr);
}

// D3DXCreateFontA is optional: its slot stays null while init succeeds and the other slots are
// filled.
TEST_F(GraphicsInitModulesTest, WithoutCreateFontItSucceedsWithThatSlotEmpty) {
    ASSERT_TRUE(PlatformModuleWithdrawEntry("D3DX9_27.dll", "D3DXCreateFontA"));
    EXPECT_NE(GraphicsInit(), 0);
    EXPECT_EQ(GraphicsState.d3dxEntries[D3DXEntryCreateFontA], nullptr);
    EXPECT_NE(GraphicsState.d3dxEntries[D3DXEntryCreateLine], nullptr);
    EXPECT_NE(GraphicsState.d3dxEntries[D3DXEntryMatrixRotationZ], nullptr);
}

// A missing D3DXCreateSprite does not fail init, but ScreenOpen then fails and leaves no device.
// GraphicsReset runs before the window is destroyed.
TEST_F(GraphicsInitModulesTest, WithoutCreateSpriteScreenOpenFails) {
    ASSERT_TRUE(PlatformModuleWithdrawEntry("D3DX9_27.dll", "D3DXCreateSprite"));
    ASSERT_NE(GraphicsInit(), 0);
    HWND window = CreateHostWindow(64, 64);
    EXPECT_EQ(ScreenOpen(64, 64, 0, window, DemoScreenFlags), 0);
    EXPECT_EQ(GraphicsDevice(), nullptr);
    GraphicsReset();
    DestroyHostWindow(window);
}

}  // namespace
