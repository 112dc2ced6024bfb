// An input script of any content: what reads is played for a few frames at its own frame lengths,
// and every event it holds is written back as a line that reads as the same event.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"

namespace {

using engine::input::InputEvent;
using engine::input::InputScript;

bool Same(const InputEvent& a, const InputEvent& b) {
    return a.type == b.type && a.key == b.key && a.down == b.down && a.repeat == b.repeat &&
           a.hasPosition == b.hasPosition && a.id == b.id && a.position == b.position && a.delta == b.delta &&
           a.value == b.value && a.cursor == b.cursor && a.text == b.text;
}

// A line written for an event reads back as that event, bit for bit.
void CheckWrittenBack(const InputEvent& event) {
    std::optional<std::string> line = engine::input::ScriptLine(event);
    if (!line) return;
    std::optional<InputScript> again = InputScript::Parse("at frame 0 " + *line, "again");
    if (!again || again->events().size() != 1 || !Same(again->events()[0].event, event)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::SetLogLevel(engine::LogLevel::Error), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<InputScript> script = InputScript::Parse(text, "fuzz");
    if (!script) return 0;
    for (const auto& e : script->events())
        if (e.gesture == engine::input::ScriptEvent::Gesture::None && !e.quit) CheckWrittenBack(e.event);

    engine::Engine::Reset();
    engine::input::Play(*script);
    for (long frame = 0; frame < 8 && !engine::Engine::Get().quitRequested(); ++frame)
        engine::Engine::Get().Frame(script->FrameLength(frame).value_or(1.0f / 60.0f));
    return 0;
}
