/*
 * Collects input steps as closures and plays them through the X server in the order they were
 * added. The builder methods only store a step and return the gesture for chaining; send() runs
 * the steps and stops at the first that reports false. Points are fixed when a step is added, not
 * when it is played.
 */
#include "x_driver.hpp"

#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace tarn::model {

XGesture& XGesture::activate(const QWidget* window)
{
    // Read now and copied into the step, so playing it never touches the widget.
    const WId id = window->winId();
    steps_.emplace_back(
        [id] { return x_ask_to_activate(id) && QTest::qWaitFor([id] { return x_active_window() == id; }, 5000); });
    return *this;
}

XGesture& XGesture::click(QPoint at)
{
    steps_.emplace_back([at] { return testing::x_click(at); });
    return *this;
}

// Pressed, moved in two steps so the window manager sees a drag, released.
XGesture& XGesture::drag(QPoint from, QPoint to)
{
    steps_.emplace_back([from, to] {
        return testing::x_move(from) && testing::x_button(true) && testing::x_move((from + to) / 2) &&
               testing::x_move(to) && testing::x_button(false);
    });
    return *this;
}

XGesture& XGesture::key(const QString& keys)
{
    steps_.emplace_back([keys] { return testing::x_key(keys); });
    return *this;
}

XGesture& XGesture::type(const QString& text)
{
    steps_.emplace_back([text] { return testing::x_type(text); });
    return *this;
}

bool XGesture::send()
{
    std::vector<std::function<bool()>> steps;
    // Emptied before the first step runs, so a failed gesture leaves no steps behind for the next
    // send().
    steps.swap(steps_);
    for (const auto& step : steps)
        if (!step())
            return false;
    return true;
}

QPoint centre_of(const QWidget* c)
{
    // Empty while the control is not visible; the whole rectangle then stands in.
    const QRect seen = c->visibleRegion().boundingRect();
    return c->mapToGlobal((seen.isEmpty() ? c->rect() : seen).center());
}

QPoint close_box_of(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    // Half way down the title bar: frame top 100 and client top 120 give y 110.
    return {frame.right() - 8, frame.top() + (window->geometry().top() - frame.top()) / 2};
}

QPoint title_bar_of(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    return {frame.left() + frame.width() / 3, frame.top() + (window->geometry().top() - frame.top()) / 2};
}

} // namespace tarn::model
