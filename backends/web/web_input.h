// Keyboard and the first pad of the browser, told to the shared input mapping (platform/input_map.h)
// that turns them into the game's one bit field. web_input.js only reports: key events by the ids
// bound here, and when asked, the standard pad's buttons and left stick.
#pragma once

#include "platform/input_map.h"

namespace Platform {

class WebInput {
public:
    // Listens to the page's keys, focus and pad; tells web_input.js which keys to report
    // (KeyboardEvent.code) and under which id.
    void Start();
    void End();
    // The pad bits (InputMap::Read): the key events since the last ask, the pad as it is now.
    int Read(int which);
    // `key` in DirectInput scan-code numbering (1 = Escape): InputMap::IsKeyDown.
    bool IsKeyDown(int key);

private:
    // Hands the key events the runtime queued since the last call to the mapping, in their order.
    void TakeKeyEvents();

    InputMap map;
};

} // namespace Platform
