#pragma once

// The few widgets the toolkit lacks in exactly the needed form.

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tarn::qt {

// A label that acts when clicked anywhere in its box. Like any label it is
// outside the focus order and a click does not focus it; only its window's
// keyboard route to the links (F6) gives it the focus, and then it shows a
// focus mark.
class LinkLabel final : public QLabel {
public:
    LinkLabel(QWidget* parent, std::function<void()> on_click);
    // What a click does; for the keyboard route and for assistive
    // technology, which cannot click.
    void activate() { on_click_(); }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    std::function<void()> on_click_;
    bool pressed_ = false;
};

// A one-pixel line between two points of its container. It ignores the
// mouse, so clicks fall through to whatever lies below.
class LineWidget final : public QWidget {
public:
    LineWidget(QWidget* parent, QPoint from, QPoint to);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPoint from_, to_; // in the widget's own coordinates
};

// A sunken panel whose children sit inside the border. It can hold the
// focus but draws no focus mark.
class Panel final : public QFrame {
public:
    Panel(QWidget* parent, QColor fill);
    QWidget* interior() const { return interior_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* interior_;
};

// Widgets in the order a reader takes them in: rows from top to bottom,
// each from left to right. A widget whose top lies less than half a height
// (its own or the row's first widget's, the smaller) below the row's first
// top belongs to that row. Positions are
// compared in `frame`'s coordinates; every widget must be inside it.
std::vector<std::vector<QWidget*>> in_rows(std::vector<QWidget*> widgets, const QWidget& frame);
std::vector<QWidget*> in_reading_order(std::vector<QWidget*> widgets, const QWidget& frame);

// Overwrites the text `held` shares with a field once the field has let go
// of it (it is then the only owner), before it is freed.
void wipe_if_let_go(QString& held);

// A text box. The toolkit drops the selection of every field but the
// focused one a moment after their window is activated; when the window has
// lost the activation again by then, no field has the focus and the focused
// field loses the selection the operator left in it. This one keeps it:
// the check is made only while the window is still active.
//
// It also tells while it takes the focus: the line edit reports its caret
// and selection then, before the focus itself is reported, and a screen
// reader that hears of the caret first takes the field as known already
// and does not announce it.
class TextField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    bool taking_focus() const { return taking_focus_; }

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    bool taking_focus_ = false;
};

// A password field that can forget what was typed into it. The line edit
// keeps an undo record of every character typed or removed, also where it
// refuses to undo, and no public call wipes them: setText empties the list
// but leaves the records in its storage, where new records overwrite them
// from the start. So the field empties the list after every edit, counts
// how far into that storage one edit can have reached, and forget_edits
// overwrites that much with edits of its own. An edit that gives the text a
// new buffer (replacing a selection does) leaves the old one unwiped, so
// the field holds on to it across each event and wipes it after.
class PasswordField final : public TextField {
public:
    explicit PasswordField(QWidget* parent);
    // Empties the field (whose text the caller has already wiped) and
    // overwrites every undo record its edits can have left.
    void forget_edits();

protected:
    bool event(QEvent* e) override;

private:
    qsizetype length_ = 0; // the text's length before the edit being reported
    qsizetype reach_ = 0;  // records an edit since the last forget_edits can have written
};

// Shows every character of a password field as the described mask
// character; the style is shared, and the application keeps ownership of
// its own base style.
class MaskStyle final : public QProxyStyle {
public:
    explicit MaskStyle(char mask) : mask_(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;

private:
    char mask_;
};

// One shared mask style per mask character a description asks for.
class MaskStyles {
public:
    MaskStyle* for_character(char mask);

private:
    std::map<char, std::unique_ptr<MaskStyle>> styles_;
};

} // namespace tarn::qt
