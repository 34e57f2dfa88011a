#pragma once

#include "link_route.hpp"
#include "runtime/description.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace tarn::qt {

class MaskStyles;

// The top-level window of one loaded form, with a widget for every control
// of its description. It reports clicks and close requests and decides
// nothing itself.
class FormWindow final : public QWidget {
public:
    struct Events {
        std::function<void(ControlIndex)> clicked;
        std::function<void()> close_requested;
    };

    FormWindow(const FormDescription& description, Events events, MaskStyles& mask_styles);

    const FormDescription& description() const { return description_; }
    QWidget* control(ControlIndex i) const { return i < controls_.size() ? controls_[i] : nullptr; }
    // After this the window reports nothing more; used when it is being
    // destroyed, possibly from inside its own click.
    void detach() { events_ = {}; }

    // Called once it is on screen: centres the whole frame once the window
    // manager's frame is known, trying for about a second.
    void centre_frame_on_screen(int attempts_left = 50);
    bool shown_before() const { return shown_before_; }

    // Hiding keeps the window's place for its next display: the client
    // area's own position, whatever the window manager does with the hidden
    // window meanwhile.
    void remember_place();
    void return_to_place();

    // Takes the keyboard off the links (F6, see `LinkRoute`), back to the
    // control that had it.
    void leave_links() { link_route_.leave(); }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* build(ControlIndex i, QWidget* parent, MaskStyles& mask_styles);
    void report_click(ControlIndex i);

    const FormDescription& description_;
    Events events_;
    std::vector<QWidget*> controls_;
    QPushButton* default_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    LinkRoute link_route_;
    bool shown_before_ = false;
    std::optional<QPoint> place_;
};

// The client area of a window of `client` size whose frame, `frame` wide on
// each side, is centred on `screen`.
QRect centred_client(QRect screen, QSize client, QMargins frame);

} // namespace tarn::qt
