#pragma once

#include <QAbstractNativeEventFilter>

namespace tarn::qt {

// A window the program has hidden stays off the screen, whoever maps it.
//
// A hide that reaches the X server after the window manager has framed the
// window's last show but before it has mapped it has nothing to unmap, and
// the manager may map the window after all: mutter in a Wayland session
// (which maps in its next frame) then lets go of it still mapped and takes
// it up again, so a hidden window stays on the screen, managed, while the
// program counts it as hidden. Any other client may map our windows too. Whenever a top-level window of ours is
// mapped while the toolkit has it hidden, it is withdrawn once more, and
// the toolkit is not told of the map (it would act on an activation it had
// put off until then).
class HiddenWindows final : public QAbstractNativeEventFilter {
public:
    HiddenWindows();
    ~HiddenWindows() override;
    HiddenWindows(const HiddenWindows&) = delete;
    HiddenWindows& operator=(const HiddenWindows&) = delete;

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;
};

} // namespace tarn::qt
