/*
 * Gives a window's links a keyboard ring of their own. Whether the route is active is not stored:
 * key_press(), step_focus(), enter() and leave() each ask focused_link(). enter() remembers the
 * control that leave() restores, and a false return leaves the key to the caller.
 */
#include "link_route.hpp"

#include "controls.hpp"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace tarn::qt {

void LinkRoute::add(LinkLabel* link)
{
    std::vector<QWidget*> widgets(links_.begin(), links_.end());
    widgets.push_back(link);
    links_.clear();
    for (QWidget* w : in_reading_order(std::move(widgets), window_))
        links_.push_back(static_cast<LinkLabel*>(w));
}

LinkLabel* LinkRoute::focused_link() const
{
    auto* focused = dynamic_cast<LinkLabel*>(window_.focusWidget());
    // A window remembers its focus widget while inactive, so hasFocus() tells whether the link
    // really has the keyboard.
    return focused && focused->hasFocus() ? focused : nullptr;
}

void LinkRoute::enter()
{
    if (links_.empty() || focused_link())
        return;
    // Read before setFocus(), after which it would name the link.
    focus_before_links_ = window_.focusWidget();
    links_.front()->setFocus(Qt::ShortcutFocusReason);
}

void LinkRoute::leave()
{
    if (!focused_link())
        return;
    // The QPointer is null if the control was deleted or nothing had the focus.
    if (focus_before_links_ && focus_before_links_->window() == &window_)
        focus_before_links_->setFocus(Qt::ShortcutFocusReason);
    else
        focused_link()->clearFocus();
    focus_before_links_ = nullptr;
}

void LinkRoute::step_through_links(int by)
{
    const auto at = std::ranges::find(links_, focused_link());
    const auto n = static_cast<std::ptrdiff_t>(links_.size());
    // Adding n keeps the sum from going negative: with 3 links, -1 from the first gives (0 - 1 +
    // 3) % 3 = 2, the last.
    const std::ptrdiff_t next = ((at - links_.begin()) + by + n) % n;
    links_[static_cast<std::size_t>(next)]->setFocus(by > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// Tab and Shift+Tab on a link stay among the links; elsewhere they follow
// the described focus order.
bool LinkRoute::step_focus(bool next)
{
    if (!focused_link())
        return false;
    step_through_links(next ? 1 : -1);
    return true;
}

bool LinkRoute::key_press(const QKeyEvent& e)
{
    if (LinkLabel* link = focused_link()) {
        switch (e.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: link->activate(); return true;
        case Qt::Key_Escape:
        case Qt::Key_F6: leave(); return true;
        case Qt::Key_Down:
        case Qt::Key_Right: step_through_links(1); return true;
        case Qt::Key_Up:
        case Qt::Key_Left: step_through_links(-1); return true;
        default: break;
        }
    }
    // F6 on a link has returned above, so here it only enters.
    if (e.key() == Qt::Key_F6 && !links_.empty()) {
        enter();
        return true;
    }
    return false;
}

} // namespace tarn::qt
