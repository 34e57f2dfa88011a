#pragma once

#include "link_route.hpp"
#include "runtime/description.hpp"

#include <QWidget>

#include <functional>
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

    // Whether the window has been on the screen since it was built: its
    // first display goes to its described place (`Placement`).
    bool shown_before() const { return shown_before_; }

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
};

} // namespace tarn::qt
