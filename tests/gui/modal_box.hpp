#pragma once

// The message box a step opens runs its own event loop, so a test looks at
// it from a timer inside that loop. The watch polls for the box, hands it to
// the test once, and closes it itself if it is still up after a deadline, so
// a failed expectation ends the test instead of hanging the run.

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tarn::testing {

class ModalBoxWatch {
public:
    // `handle` runs once, inside the box's loop, as soon as a message box is
    // the active modal widget; it may inspect the box and send input.
    explicit ModalBoxWatch(std::function<void(QMessageBox&)> handle,
                           std::chrono::milliseconds deadline = std::chrono::seconds(20))
        : handle_(std::move(handle)), deadline_(deadline)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start(10);
    }

    bool seen() const { return seen_; }
    // The box was still up at the deadline and was closed by the watch.
    bool forced() const { return forced_; }

private:
    void look()
    {
        if (!seen_) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen_ = true;
            box_ = box;
            since_.start();
            handle_(*box); // may spin nested loops; this timer keeps polling
            return;
        }
        if (!box_ || !box_->isVisible()) {
            poll_.stop();
            return;
        }
        if (since_.elapsed() > deadline_.count()) {
            forced_ = true;
            box_->reject();
        }
    }

    std::function<void(QMessageBox&)> handle_;
    std::chrono::milliseconds deadline_;
    QTimer poll_;
    QElapsedTimer since_;
    QPointer<QMessageBox> box_;
    bool seen_ = false;
    bool forced_ = false;
};

} // namespace tarn::testing
