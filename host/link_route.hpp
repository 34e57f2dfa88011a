#pragma once

#include <QPointer>

#include <vector>

class QKeyEvent;
class QWidget;

namespace tarn::qt {

class LinkLabel;

// The keyboard route to the links of one window (F6). Links stay out of the
// focus order; F6 moves the focus to the first of them, Tab and the arrow
// keys then go round the links only, Enter or Space opens the focused one,
// and Escape or F6 gives the focus back to the control that had it before.
class LinkRoute {
public:
    explicit LinkRoute(QWidget& window) : window_(window) {}

    // The route goes through the links in reading order, so along the rows
    // of a table and down a picture, whatever order they are added in.
    void add(LinkLabel* link);
    bool empty() const { return links_.empty(); }

    void enter();
    void leave();

    // Tab and Shift+Tab: true when a link has the focus and the step stayed
    // among the links.
    bool step_focus(bool next);
    // The route's keys: true when the key was taken.
    bool key_press(const QKeyEvent& e);

private:
    LinkLabel* focused_link() const;
    void step_through_links(int by);

    QWidget& window_;
    std::vector<LinkLabel*> links_; // in reading order
    QPointer<QWidget> focus_before_links_;
};

} // namespace tarn::qt
