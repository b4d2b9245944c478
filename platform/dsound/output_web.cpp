// The system audio output in the browser: Web Audio, fed by the page. The
// page (DemoPage, in host/page/) makes its audio context at the first click
// or key, as browsers allow sound only after a gesture, and from then on asks
// for the mixer's output whenever the browser runs its timers, a little ahead
// of what is heard. Until then the mixer is not asked, and sounds wait.
#include <emscripten.h>

#include <vector>

#include "output.h"

EM_JS(int, demo_page_audio_open, (void* mixer, int rate, int channels), {
    if (typeof DemoPage == "undefined" || !DemoPage.audioOpen) return 0;
    return DemoPage.audioOpen(mixer, rate, channels) ? 1 : 0;
});
EM_JS(void, demo_page_audio_close, (void* mixer), { DemoPage.audioClose(mixer); });

namespace dsound {

namespace {

constexpr int OutputRate = 44100;

class WebOutput final : public Output {
public:
    explicit WebOutput(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
    ~WebOutput() override { demo_page_audio_close(mixer_.get()); }

private:
    std::shared_ptr<Mixer> mixer_;
};

}  // namespace

std::unique_ptr<Output> OpenSystemOutput(std::shared_ptr<Mixer>& mixer) {
    auto made = std::make_shared<Mixer>(OutputRate, 2);
    if (!demo_page_audio_open(made.get(), OutputRate, 2)) return nullptr;
    mixer = made;
    return std::make_unique<WebOutput>(made);
}

}  // namespace dsound

// The page's call for `frames` frames of output: they are rendered into a
// buffer of the output's, whose address is returned (interleaved 16-bit).
extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* DemoAudioRender(dsound::Mixer* mixer, int frames) {
    static std::vector<int16_t> block;
    if (mixer == nullptr || frames <= 0) return nullptr;
    block.resize(static_cast<size_t>(frames) * mixer->Channels());
    mixer->Render(block.data(), static_cast<uint32_t>(frames));
    return block.data();
}
