#include "controls.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionFocusRect>
#include <QTimer>

#include <string.h> // explicit_bzero

#include <algorithm>

namespace tarn::qt {

LinkLabel::LinkLabel(QWidget* parent, std::function<void()> on_click) : QLabel(parent), on_click_(std::move(on_click))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mousePressEvent(QMouseEvent* e)
{
    pressed_ = e->button() == Qt::LeftButton;
    e->accept();
}

// Acts on release inside the box, as a button does, so a press dragged away
// cancels the click.
void LinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    const bool was_pressed = std::exchange(pressed_, false);
    e->accept();
    if (was_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        on_click_();
}

void LinkLabel::paintEvent(QPaintEvent* e)
{
    QLabel::paintEvent(e);
    if (!hasFocus())
        return;
    QPainter p(this);
    QStyleOptionFocusRect mark;
    mark.initFrom(this);
    mark.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &mark, &p, this);
}

LineWidget::LineWidget(QWidget* parent, QPoint from, QPoint to) : QWidget(parent)
{
    const QRect box = QRect(from, to).normalized();
    setGeometry(box.x(), box.y(), box.width(), box.height());
    from_ = from - box.topLeft();
    to_ = to - box.topLeft();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void LineWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::WindowText), 0));
    p.drawLine(from_, to_);
}

Panel::Panel(QWidget* parent, QColor fill) : QFrame(parent), interior_(new QWidget(this))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, fill);
    setPalette(p);
    // Click focus too, as a real panel takes the focus when clicked.
    setFocusPolicy(Qt::StrongFocus);
}

void Panel::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    interior_->setGeometry(contentsRect());
}

std::vector<std::vector<QWidget*>> in_rows(std::vector<QWidget*> widgets, const QWidget& frame)
{
    const auto top_left = [&frame](const QWidget* w) { return w->mapTo(&frame, QPoint(0, 0)); };
    std::ranges::stable_sort(widgets, {}, [&](const QWidget* w) { return top_left(w).y(); });
    std::vector<std::vector<QWidget*>> rows;
    int row_top = 0, row_height = 0;
    for (QWidget* w : widgets) {
        const int top = top_left(w).y();
        if (rows.empty() || top >= row_top + std::max(1, std::min(row_height, w->height()) / 2)) {
            rows.emplace_back();
            row_top = top;
            row_height = w->height();
        }
        rows.back().push_back(w);
    }
    for (auto& row : rows)
        std::ranges::stable_sort(row, {}, [&](const QWidget* w) { return top_left(w).x(); });
    return rows;
}

std::vector<QWidget*> in_reading_order(std::vector<QWidget*> widgets, const QWidget& frame)
{
    std::vector<QWidget*> order;
    order.reserve(widgets.size());
    for (const auto& row : in_rows(std::move(widgets), frame))
        order.insert(order.end(), row.begin(), row.end());
    return order;
}

void wipe_if_let_go(QString& held)
{
    if (!held.isDetached() || held.isEmpty())
        return;
    QChar* const buffer = held.data();
    ::explicit_bzero(buffer, static_cast<std::size_t>(held.size() + held.data_ptr().freeSpaceAtEnd()) * sizeof(QChar));
}

PasswordField::PasswordField(QWidget* parent) : TextField(parent)
{
    setEchoMode(QLineEdit::Password);
    // Storage for the records of replacing one password that tarn-passwd
    // accepts (1,024 bytes at most) with another, made now, so that such an
    // edit never moves records to a larger block and frees the old one
    // unwiped.
    constexpr int kRoomForRecords = 2 * 1024 + 8;
    {
        const QSignalBlocker quiet(this);
        insert(QString(kRoomForRecords, QLatin1Char(' ')));
        setText(QString());
    }
    // An edit removes a selection and inserts text, one record a character,
    // with at most a few records beside them (the selection, a separator).
    // The list is emptied after every edit, so the next edit's records
    // overwrite this one's from the start; setText keeps the text's own
    // buffer, as the text is the same.
    constexpr qsizetype kRecordsBesideTheCharacters = 8;
    connect(this, &QLineEdit::textEdited, this, [this](const QString& now) {
        // Reported before the change of text, so length_ is still the old one.
        reach_ = std::max(reach_, length_ + now.size() + kRecordsBesideTheCharacters);
        const int cursor = cursorPosition();
        setText(now);
        setCursorPosition(cursor);
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) { length_ = now.size(); });
}

bool TextField::event(QEvent* e)
{
    if (e->type() != QEvent::WindowActivate)
        return QLineEdit::event(e);
    // The line edit's own handling of this event only schedules its check,
    // so it is passed over on purpose.
    QTimer::singleShot(0, this, [this] {
        if (isActiveWindow() && !hasFocus() && hasSelectedText())
            deselect();
    });
    return QWidget::event(e); // NOLINT(bugprone-parent-virtual-call)
}

void TextField::focusInEvent(QFocusEvent* e)
{
    taking_focus_ = true;
    QLineEdit::focusInEvent(e);
    taking_focus_ = false;
}

bool PasswordField::event(QEvent* e)
{
    QString before = text();
    const bool handled = TextField::event(e);
    wipe_if_let_go(before);
    return handled;
}

void PasswordField::forget_edits()
{
    const QSignalBlocker quiet(this);
    setText(QString());
    // Each round replaces the field's text with filler, one record for each
    // filler character removed and each inserted, all after the last
    // round's, until the records reach as far as an edit's can have.
    const QString filler(std::clamp<qsizetype>(reach_, 1, std::max(1, maxLength())), QLatin1Char(' '));
    for (qsizetype written = 0; written < reach_; written += filler.size()) {
        selectAll();
        insert(filler);
    }
    setText(QString());
    length_ = reach_ = 0;
}

int MaskStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return mask_;
    if (hint == SH_LineEdit_PasswordMaskDelay)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

MaskStyle* MaskStyles::for_character(char mask)
{
    std::unique_ptr<MaskStyle>& style = styles_[mask];
    if (!style)
        style = std::make_unique<MaskStyle>(mask);
    return style.get();
}

} // namespace tarn::qt
