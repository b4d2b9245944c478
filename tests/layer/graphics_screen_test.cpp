// The render surface: presentation parameters, ScreenOpen's failure cases,
// ScreenFlip and the sprite's device states around a quad pass.
#include <cstring>
#include <string>
#include <vector>

#include "graphics_support.h"
#include "runtime/runtime.h"
#include "window/window.h"

namespace {

// Fixed desktop mode for the parameter tests, so that a width or height of 0 resolves to a known
// number: the table rows width0 and height0 expect 1024 and 768 from here.
D3DDISPLAYMODE Desktop() {
    D3DDISPLAYMODE mode;
    mode.Width = 1024;
    mode.Height = 768;
    mode.RefreshRate = 60;
    mode.Format = D3DFMT_X8R8G8B8;
    return mode;
}

// The demo programs' call: depth 0 with DemoScreenFlags gives a windowed, lockable, single back
// buffer with no depth buffer, presented immediately. hDeviceWindow stays null because
// ScreenPresentParameters takes no window; TheProgramsSurface checks that ScreenOpen fills it in.
TEST(ScreenPresentParameters, TheProgramsCall) {
    D3DPRESENT_PARAMETERS p = ScreenPresentParameters(600, 580, 0, DemoScreenFlags, Desktop());
    EXPECT_EQ(p.BackBufferWidth, 600u);
    EXPECT_EQ(p.BackBufferHeight, 580u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(p.MultiSampleQuality, 0u);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.hDeviceWindow, nullptr);
    EXPECT_EQ(p.Windowed, TRUE);
    EXPECT_EQ(p.EnableAutoDepthStencil, FALSE);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(p.Flags, static_cast<DWORD>(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER));
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(p.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_IMMEDIATE));
}

// One table row: name, width, height, depth and flags are the inputs to ScreenPresentParameters,
// and every field after flags is an expected result. name also becomes the test's name.
struct ParameterCase {
    const char* name;
    int32_t width, height, depth;
    uint32_t flags;
    UINT backBufferWidth, backBufferHeight;
    D3DFORMAT format;
    UINT count;
    D3DMULTISAMPLE_TYPE multisample;
    D3DSWAPEFFECT swap;
    BOOL windowed;
    DWORD presentFlags;
    UINT interval;
};

class ScreenParameterTable : public ::testing::TestWithParam<ParameterCase> {};

// Only the nine fields that vary between rows are compared here; the fields that stay fixed are
// covered by TheProgramsCall.
TEST_P(ScreenParameterTable, Fields) {
    const ParameterCase& c = GetParam();
    D3DPRESENT_PARAMETERS p = ScreenPresentParameters(c.width, c.height, c.depth, c.flags, Desktop());
    EXPECT_EQ(p.BackBufferWidth, c.backBufferWidth);
    EXPECT_EQ(p.BackBufferHeight, c.backBufferHeight);
    EXPECT_EQ(p.BackBufferFormat, c.format);
    EXPECT_EQ(p.BackBufferCount, c.count);
    EXPECT_EQ(p.MultiSampleType, c.multisample);
    EXPECT_EQ(p.SwapEffect, c.swap);
    EXPECT_EQ(p.Windowed, c.windowed);
    EXPECT_EQ(p.Flags, c.presentFlags);
    EXPECT_EQ(p.PresentationInterval, c.interval);
}

// Short aliases so that each table row fits on two lines.
constexpr DWORD Lockable = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
constexpr UINT IntervalOne = D3DPRESENT_INTERVAL_ONE;
constexpr UINT IntervalImmediate = D3DPRESENT_INTERVAL_IMMEDIATE;

// Example: row height0 asks for 600 by 0 and expects a 600 by 768 back buffer, the 768 taken from
// Desktop(). Rows with depth 0 expect a windowed surface with an immediate interval, and rows with
// any other depth expect full screen with interval one. In these rows, every multisampled case
// expects present flags of 0 instead of a lockable back buffer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenParameterTable,
    ::testing::Values(
        ParameterCase{"height0", 600, 0, 0, DemoScreenFlags, 600, 768, D3DFMT_X8R8G8B8, 1, D3DMULTISAMPLE_NONE,
                      D3DSWAPEFFECT_DISCARD, TRUE, Lockable, IntervalImmediate},
        ParameterCase{"width0", 0, 580, 0, DemoScreenFlags, 1024, 580, D3DFMT_X8R8G8B8, 1, D3DMULTISAMPLE_NONE,
                      D3DSWAPEFFECT_DISCARD, TRUE, Lockable, IntervalImmediate},
        ParameterCase{"depth64", 10, 10, 64, 0, 10, 10, D3DFMT_UNKNOWN, 1, D3DMULTISAMPLE_NONE,
                      D3DSWAPEFFECT_DISCARD, FALSE, Lockable, IntervalOne},
        ParameterCase{"depth64alpha", 10, 10, 64, 0x2, 10, 10, D3DFMT_A16B16G16R16, 1, D3DMULTISAMPLE_NONE,
                      D3DSWAPEFFECT_DISCARD, FALSE, Lockable, IntervalOne},
        ParameterCase{"mask18", 10, 10, 32, 0x18, 10, 10, D3DFMT_X8R8G8B8, 1, D3DMULTISAMPLE_NONMASKABLE,
                      D3DSWAPEFFECT_DISCARD, FALSE, 0, IntervalOne},
        ParameterCase{"mask0", 10, 10, 32, 0, 10, 10, D3DFMT_X8R8G8B8, 1, D3DMULTISAMPLE_NONE,
                      D3DSWAPEFFECT_DISCARD, FALSE, Lockable, IntervalOne},
        ParameterCase{"mask60", 10, 10, 16, 0x60, 10, 10, D3DFMT_R5G6B5, 1, D3DMULTISAMPLE_3_SAMPLES,
                      D3DSWAPEFFECT_DISCARD, FALSE, 0, IntervalOne},
        ParameterCase{"mask40", 10, 10, 16, 0x42, 10, 10, D3DFMT_A4R4G4B4, 1, D3DMULTISAMPLE_4_SAMPLES,
                      D3DSWAPEFFECT_DISCARD, FALSE, 0, IntervalOne},
        ParameterCase{"twoCopy", 10, 10, 8, 0x5, 10, 10, D3DFMT_R3G3B2, 2, D3DMULTISAMPLE_NONE,
                      D3DSWAPEFFECT_COPY, FALSE, Lockable, IntervalOne},
        ParameterCase{"depth24", 10, 10, 24, 0x12, 10, 10, D3DFMT_R8G8B8, 1, D3DMULTISAMPLE_2_SAMPLES,
                      D3DSWAPEFFECT_DISCARD, FALSE, 0, IntervalOne},
        ParameterCase{"depth32alpha", 10, 10, 32, 0x2, 10, 10, D3DFMT_A8R8G8B8, 1, D3DMULTISAMPLE_NONE,
                      D3DSWAPEFFECT_DISCARD, FALSE, Lockable, IntervalOne},
        ParameterCase{"depth7", 10, 10, 7, 0x2, 10, 10, D3DFMT_UNKNOWN, 1, D3DMULTISAMPLE_NONE,
                      D3DSWAPEFFECT_DISCARD, FALSE, Lockable, IntervalOne}),
    [](const ::testing::TestParamInfo<ParameterCase>& info) { return std::string(info.param.name); });

// Each test starts from a reset, initialized graphics layer and resets again afterwards, so that
// no device leaks into the next test. Tests that open a surface also reset before destroying their
// window, so GraphicsReset must be harmless when it runs a second time.
class ScreenOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        GraphicsReset();
        ASSERT_NE(GraphicsInit(), 0);
    }
    void TearDown() override { GraphicsReset(); }
};

// A null host window makes ScreenOpen fail with 0 and create no device, back buffer or sprite. The
// calls after it only have to return without crashing, and the catch functions return null.
TEST_F(ScreenOpenTest, HostWindowZeroCreatesNothing) {
    EXPECT_EQ(ScreenOpen(600, 580, 0, nullptr, DemoScreenFlags), 0);
    EXPECT_EQ(GraphicsDevice(), nullptr);
    EXPECT_EQ(GraphicsState.backBuffer, nullptr);
    EXPECT_EQ(GraphicsState.sprite, nullptr);
    // The frame loop's calls with no surface do nothing.
    EXPECT_NE(ScreenFlip(), S_OK);
    BlitImageDraw(nullptr, 0, 0);
    QuadPassBegin();
    QuadBlendMode(1, D3DBLEND_ONE, D3DBLEND_ONE);
    QuadImageDraw(nullptr, 0, 0);
    QuadPassEnd();
    EXPECT_EQ(BlitImageCatch("x", 1), nullptr);
    EXPECT_EQ(QuadImageCatch("x", 1), nullptr);
}

// With a real window, ScreenOpen returns 1 and records the window and surface size. The back
// buffer format follows the adapter's display mode rather than the X8R8G8B8 of Desktop().
TEST_F(ScreenOpenTest, TheProgramsSurface) {
    HWND window = CreateHostWindow(600, 580);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(ScreenOpen(600, 580, 0, window, DemoScreenFlags), 1);
    EXPECT_NE(GraphicsDevice(), nullptr);
    EXPECT_EQ(GraphicsState.surfaceWidth, 600);
    EXPECT_EQ(GraphicsState.surfaceHeight, 580);
    EXPECT_EQ(GraphicsState.presentParameters.hDeviceWindow, window);
    EXPECT_EQ(GraphicsState.presentParameters.BackBufferFormat, GraphicsState.displayMode.Format);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(GraphicsState.backBuffer->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Width, 600u);
    EXPECT_EQ(desc.Height, 580u);
    // The six alpha states of the alpha flag.
    DWORD value = 0;
    // value is reused for all three reads, and each read overwrites it.
    GraphicsDevice()->GetTextureStageState(0, D3DTSS_ALPHAARG2, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTA_CURRENT));
    GraphicsDevice()->GetRenderState(D3DRS_DESTBLEND, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE));
    GraphicsDevice()->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(ScreenFlip(), S_OK);
    GraphicsReset();
    DestroyHostWindow(window);
}

// The same zero-height rule as the height0 row, this time resolved against the real adapter's mode
// rather than Desktop().
TEST_F(ScreenOpenTest, HeightZeroTakesTheDesktopHeight) {
    HWND window = CreateHostWindow(100, 100);
    ASSERT_EQ(ScreenOpen(100, 0, 0, window, DemoScreenFlags), 1);
    EXPECT_EQ(static_cast<UINT>(GraphicsState.surfaceHeight), GraphicsState.displayMode.Height);
    EXPECT_EQ(GraphicsState.surfaceWidth, 100);
    GraphicsReset();
    DestroyHostWindow(window);
}

// The device states that the sprite's Begin sets, as the platform's sprite
// sets them on a device with anisotropic filtering up to 16.
enum StateKind { RenderState, StageState, SamplerState };
// One expected setting. kind selects which getter reads it. stage is the texture stage or sampler
// index, and is 0 for render states.
struct SpriteState {
    StateKind kind;
    DWORD stage;
    DWORD state;
    DWORD value;
};
// Looked up by SpriteSetting. Any state missing from this table must still hold its marker value
// after Begin.
const SpriteState SpriteStates[] = {
    {RenderState, 0, D3DRS_FILLMODE, 3},  // D3DFILL_SOLID
    {RenderState, 0, D3DRS_SHADEMODE, 2},  // D3DSHADE_GOURAUD
    {RenderState, 0, D3DRS_ALPHATESTENABLE, 0xff},  // the device's alpha comparison capabilities
    {RenderState, 0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {RenderState, 0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {RenderState, 0, D3DRS_CULLMODE, D3DCULL_NONE},
    {RenderState, 0, D3DRS_ALPHAREF, 0},
    {RenderState, 0, D3DRS_ALPHAFUNC, D3DCMP_GREATER},
    {RenderState, 0, D3DRS_ALPHABLENDENABLE, TRUE},
    {RenderState, 0, D3DRS_FOGENABLE, FALSE},
    {RenderState, 0, D3DRS_SPECULARENABLE, FALSE},
    {RenderState, 0, D3DRS_RANGEFOGENABLE, FALSE},
    {RenderState, 0, D3DRS_STENCILENABLE, FALSE},
    {RenderState, 0, D3DRS_WRAP0, 0},
    {RenderState, 0, D3DRS_CLIPPING, TRUE},
    {RenderState, 0, D3DRS_LIGHTING, FALSE},
    {RenderState, 0, D3DRS_DIFFUSEMATERIALSOURCE, 1},  // D3DMCS_COLOR1
    {RenderState, 0, D3DRS_VERTEXBLEND, 0},
    {RenderState, 0, D3DRS_CLIPPLANEENABLE, 0},
    {RenderState, 0, D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {RenderState, 0, D3DRS_COLORWRITEENABLE, 0xf},
    {RenderState, 0, D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {RenderState, 0, D3DRS_ENABLEADAPTIVETESSELLATION, FALSE},
    {RenderState, 0, D3DRS_SRGBWRITEENABLE, FALSE},
    {RenderState, 0, D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
    {StageState, 0, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {StageState, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {StageState, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {StageState, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {StageState, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {StageState, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {StageState, 0, D3DTSS_TEXCOORDINDEX, 0},
    {StageState, 0, D3DTSS_TEXTURETRANSFORMFLAGS, 0},
    {StageState, 1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {StageState, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
    {SamplerState, 0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
    {SamplerState, 0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
    {SamplerState, 0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC},
    {SamplerState, 0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC},
    {SamplerState, 0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
    {SamplerState, 0, D3DSAMP_MIPMAPLODBIAS, 0},
    {SamplerState, 0, D3DSAMP_MAXMIPLEVEL, 0},
    {SamplerState, 0, D3DSAMP_MAXANISOTROPY, 16},
    {SamplerState, 0, D3DSAMP_SRGBTEXTURE, FALSE},
};

// Every render state of the device, the states of texture stages 0 and 1 and
// of sampler 0, read through one interface.
struct DeviceState {
    // The same key as SpriteState without the value, so a SpriteState converts to one by copying
    // three fields.
    StateKind kind;
    DWORD stage;
    DWORD state;
};

// The render state numbers run from 1 through D3DRS_BLENDOPALPHA, including numbers that name no
// state. The test drops those because they fail to read back their marker. Stage states 1 to 32
// are listed for stages 0 and 1, and sampler states 1 to 13 for sampler 0.
std::vector<DeviceState> AllStates() {
    std::vector<DeviceState> all;
    for (DWORD state = 1; state <= D3DRS_BLENDOPALPHA; ++state) all.push_back({RenderState, 0, state});
    for (DWORD stage = 0; stage < 2; ++stage)
        for (DWORD state = 1; state <= 32; ++state) all.push_back({StageState, stage, state});
    for (DWORD state = 1; state <= 13; ++state) all.push_back({SamplerState, 0, state});
    return all;
}

// Dispatches on kind to the matching getter. If kind matches none of the three, the initial value
// is returned unchanged.
DWORD Get(IDirect3DDevice9* device, const DeviceState& s) {
    DWORD value = 0xdeadbeefu;
    if (s.kind == RenderState) device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), &value);
    if (s.kind == StageState) device->GetTextureStageState(s.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), &value);
    if (s.kind == SamplerState) device->GetSamplerState(s.stage, static_cast<D3DSAMPLERSTATETYPE>(s.state), &value);
    return value;
}

// The device call's result is ignored, so callers read the value back to learn whether it was
// kept.
void Set(IDirect3DDevice9* device, const DeviceState& s, DWORD value) {
    if (s.kind == RenderState) device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), value);
    if (s.kind == StageState) device->SetTextureStageState(s.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), value);
    if (s.kind == SamplerState) device->SetSamplerState(s.stage, static_cast<D3DSAMPLERSTATETYPE>(s.state), value);
}

// Linear search over SpriteStates. nullptr means the sprite's Begin should leave the state alone.
const SpriteState* SpriteSetting(const DeviceState& s) {
    for (const SpriteState& setting : SpriteStates)
        if (setting.kind == s.kind && setting.stage == s.stage && setting.state == s.state) return &setting;
    return nullptr;
}

// Indexes kinds by the enum's order: RenderState is 0, StageState 1, SamplerState 2. A sampler key
// prints as, for example, "sampler state 0/5".
std::string Describe(const DeviceState& s) {
    const char* kinds[] = {"render state", "texture stage state", "sampler state"};
    return std::string(kinds[s.kind]) + " " + std::to_string(s.stage) + "/" + std::to_string(s.state);
}

// Begin sets its states whatever they held and leaves every other state
// alone; End gives every one of them back.
TEST_F(ScreenOpenTest, SpriteBeginSetsItsStatesAndEndGivesThemBack) {
    // A 64 by 64 surface is enough here, because the test reads device states and draws nothing.
    HWND window = CreateHostWindow(64, 64);
    ASSERT_EQ(ScreenOpen(64, 64, 0, window, DemoScreenFlags), 1);
    IDirect3DDevice9* device = GraphicsDevice();
    // Each state gets a value of its own that nothing sets by itself; states
    // that do not keep a value are left out.
    std::vector<DeviceState> states;
    for (const DeviceState& s : AllStates()) {
        // Example: state number 7 gets 0x5a07. Values therefore differ between state numbers
        // within one kind, and after Begin a marker can only be present if Begin left the state
        // untouched.
        Set(device, s, 0x5a00 + s.state);
        // Only states that hold their marker are checked later, so states that reject or clamp the
        // value drop out of the test here.
        if (Get(device, s) == 0x5a00 + s.state) states.push_back(s);
    }
    // Every state the sprite sets must have survived the filter above. Otherwise its after-Begin
    // check would be skipped silently rather than fail.
    for (const SpriteState& setting : SpriteStates) {
        const DeviceState s = {setting.kind, setting.stage, setting.state};
        EXPECT_EQ(Get(device, s), 0x5a00 + s.state) << Describe(s) << " does not keep its value";
    }
    // Begin is called inside BeginScene and End before EndScene, the same nesting a frame uses.
    device->BeginScene();
    ASSERT_EQ(GraphicsState.sprite->Begin(0), S_OK);
    // A state the sprite sets must now hold the table value, and every other kept state must still
    // hold its marker.
    for (const DeviceState& s : states) {
        const SpriteState* setting = SpriteSetting(s);
        EXPECT_EQ(Get(device, s), setting ? setting->value : 0x5a00 + s.state) << Describe(s) << " after Begin";
    }
    ASSERT_EQ(GraphicsState.sprite->End(), S_OK);
    device->EndScene();
    // After End, every kept state, including those Begin changed, holds its marker again.
    for (const DeviceState& s : states) EXPECT_EQ(Get(device, s), 0x5a00 + s.state) << Describe(s) << " after End";
    GraphicsReset();
    DestroyHostWindow(window);
}

// Flush draws what is queued under the states in force and changes none of
// them; the texture of the last quad stays bound. QuadPassBegin turns the
// sprite's alpha test off again.
TEST_F(ScreenOpenTest, SpriteFlushKeepsTheStatesAndQuadPassBeginTurnsTheAlphaTestOff) {
    HWND window = CreateHostWindow(64, 64);
    ASSERT_EQ(ScreenOpen(64, 64, 0, window, DemoScreenFlags), 1);
    IDirect3DDevice9* device = GraphicsDevice();
    // Creates an 8 by 8 solid image so that Draw has a real texture to queue.
    std::vector<uint8_t> png = SolidPng(8, 8, 0xff808080u, true);
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    device->BeginScene();
    ASSERT_EQ(GraphicsState.sprite->Begin(0), S_OK);
    // These five states are changed after Begin and before Draw, so Flush must draw under them
    // instead of applying the sprite's own settings again.
    const DeviceState changed[] = {{RenderState, 0, D3DRS_SRCBLEND},
                                   {RenderState, 0, D3DRS_ALPHATESTENABLE},
                                   {StageState, 0, D3DTSS_COLOROP},
                                   {SamplerState, 0, D3DSAMP_MINFILTER},
                                   {SamplerState, 0, D3DSAMP_ADDRESSU}};
    const DWORD values[] = {D3DBLEND_ZERO, FALSE, D3DTOP_ADD, D3DTEXF_POINT, D3DTADDRESS_WRAP};
    for (size_t i = 0; i < 5; ++i) Set(device, changed[i], values[i]);
    D3DXVECTOR3 position = {0, 0, 0};
    // Draw only queues the quad, and the Flush on the next line draws it.
    EXPECT_EQ(GraphicsState.sprite->Draw(image->texture, nullptr, nullptr, &position, 0xffffffffu), S_OK);
    EXPECT_EQ(GraphicsState.sprite->Flush(), S_OK);
    // Each of the five states must still hold the value set above.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Get(device, changed[i]), values[i]) << Describe(changed[i]);
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(image->texture));
    if (bound) bound->Release();
    GraphicsState.sprite->End();
    device->EndScene();
    // No texture was bound before Begin, so after End the stage is expected to be empty again.
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr) << "End binds the texture of before Begin again";
    if (bound) bound->Release();

    QuadPassBegin();
    // value starts at 1 so that the check fails if the getter does not write to it.
    DWORD value = 1;
    device->GetRenderState(D3DRS_ALPHATESTENABLE, &value);
    EXPECT_EQ(value, 0u) << "QuadPassBegin turns the alpha test off";
    QuadPassEnd();
    GraphicsReset();
    DestroyHostWindow(window);
}

}  // namespace

// The four-argument form: a full-screen surface in a window of the layer's
// own, with the mouse cursor hidden; GraphicsShutdown closes that window.
namespace {

// The four-argument ScreenOpen creates a window of its own, so SetUp brings up the heaps and the
// window module before graphics, and TearDown takes them down in reverse order.
class ScreenFullTest : public ::testing::Test {
protected:
    void SetUp() override {
        GraphicsReset();
        // Creates a growable heap with an initial size of 4000 bytes; a maximum of 0 lets it grow.
        MainHeap = HeapCreate(0, 4000, 0);
        ObjectHeapCreate();
        WindowInit();
        ASSERT_NE(GraphicsInit(), 0);
    }
    void TearDown() override {
        GraphicsReset();
        WindowShutdown();
        ObjectHeapDestroy();
        HeapDestroy(MainHeap);
        MainHeap = nullptr;
    }
};

TEST_F(ScreenFullTest, OpensItsOwnWindowAndHidesTheCursor) {
    ASSERT_EQ(ScreenOpen(0, 0, 0, "full screen"), 1);
    // ownWindow is the window module's identifier, not an HWND, and WindowHandle turns it into
    // one.
    EXPECT_NE(GraphicsState.ownWindow, 0);
    HWND own = WindowHandle(GraphicsState.ownWindow);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(GraphicsState.presentParameters.hDeviceWindow, own);
    EXPECT_EQ(GraphicsState.presentParameters.Windowed, FALSE);
    EXPECT_EQ(GraphicsState.presentParameters.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_ONE));
    EXPECT_EQ(static_cast<UINT>(GraphicsState.surfaceWidth), GraphicsState.displayMode.Width);
    EXPECT_EQ(static_cast<UINT>(GraphicsState.surfaceHeight), GraphicsState.displayMode.Height);
    EXPECT_NE(GraphicsDevice(), nullptr);
    // One ShowCursor(FALSE) happened: showing it once brings the count to 0.
    EXPECT_EQ(ShowCursor(TRUE), 0);
    // Shutdown must both clear ownWindow and destroy the window; IsWindow confirms the handle is
    // no longer valid.
    GraphicsShutdown();
    EXPECT_EQ(GraphicsState.ownWindow, 0);
    EXPECT_FALSE(IsWindow(own));
}

}  // namespace
