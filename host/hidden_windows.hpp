#pragma once

#include <QAbstractNativeEventFilter>

namespace tarn::qt {

// A window the program has hidden stays off the screen, whoever maps it.
//
// A hide that reaches the window manager while it is still working through
// the window's last show has nothing to unmap yet, and the manager may go
// on to map the window after all: mutter in a Wayland session maps it in
// its next frame and then frames it afresh, so a hidden window stays on
// the screen, managed, while the program counts it as hidden. Any other
// client may map our windows too. Whenever a top-level window of ours is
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
