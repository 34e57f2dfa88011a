// Every window under a dark desktop palette, applied as a desktop theme
// applies it, before the program sets up its look: each label's and each
// button's text stands out from what is behind it by at least 4.5 to 1, as
// the windows really draw it, panels included. The windows keep their
// classic colours: they look the same as under a light desktop palette.

#include "gui_session.hpp"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace tarn;
using namespace tarn::testing;

namespace {

// A dark scheme in every colour group, as a dark desktop theme sets it.
QPalette dark_desktop_palette()
{
    const QColor window(0x31, 0x36, 0x3b), text(0xfc, 0xfc, 0xfc), base(0x1b, 0x1e, 0x20);
    QPalette p(window);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, group == QPalette::Disabled ? QColor(0x6e, 0x71, 0x73) : text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, QColor(0x2a, 0x2e, 0x32));
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
        p.setColor(group, QPalette::HighlightedText, text);
        p.setColor(group, QPalette::Link, QColor(0x1d, 0x99, 0xf3));
        p.setColor(group, QPalette::Light, QColor(0x40, 0x46, 0x4c));
        p.setColor(group, QPalette::Midlight, QColor(0x36, 0x3b, 0x40));
        p.setColor(group, QPalette::Mid, QColor(0x22, 0x25, 0x28));
        p.setColor(group, QPalette::Dark, QColor(0x19, 0x1b, 0x1d));
        p.setColor(group, QPalette::Shadow, QColor(0x0e, 0x0f, 0x10));
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::PlaceholderText, QColor(0xa1, 0xa9, 0xb1));
    }
    return p;
}

// Relative luminance and contrast ratio as accessibility guidelines define
// them.
double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString caption_of(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QPushButton*>(w))
        return button->text();
    return {};
}

void set_caption(QWidget* w, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* button = qobject_cast<QPushButton*>(w))
        button->setText(text);
}

// The best contrast between a pixel of the control's text and the same
// pixel without the text, in the window as drawn; 0 when no text shows.
// The strongest pixel is the text's own colour, where the glyphs are not
// blended with the background.
double text_contrast(QWidget* window, QWidget* control)
{
    const QRect box(control->mapTo(window, QPoint(0, 0)), control->size());
    const QImage with = window->grab(box).toImage().convertToFormat(QImage::Format_RGB32);
    const QString caption = caption_of(control);
    set_caption(control, QString());
    const QImage without = window->grab(box).toImage().convertToFormat(QImage::Format_RGB32);
    set_caption(control, caption);
    double best = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                best = std::max(best, contrast(with.pixel(x, y), without.pixel(x, y)));
    return best;
}

QImage drawn(FormId form)
{
    GuiSession s;
    s.registry.hide(form); // realised, not shown: drawing needs no screen
    return s.window(form)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class DarkPalette : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setPalette(dark_desktop_palette());
        qt::install_look();
    }

    void everyTextIsLegible_data() { add_form_rows(); }

    void everyTextIsLegible()
    {
        QFETCH(int, form);
        const auto id = static_cast<FormId>(form);
        const FormDescription& d = forms::description(id);
        GuiSession s;
        qt::FormWindow* w = s.open(id);
        QVERIFY(w);
        for (ControlIndex i = 0; i < d.Controls.size(); ++i) {
            const ControlDescription& c = d.Controls[i];
            if (c.Caption.empty() || (c.Kind != ControlKind::Label && c.Kind != ControlKind::CommandButton))
                continue;
            const double ratio = text_contrast(w, w->control(i));
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 '%2': contrast %3:1")
                                                  .arg(QString::fromUtf8(c.Name.data(), c.Name.size()),
                                                       QString::fromUtf8(c.Caption.data(), c.Caption.size()))
                                                  .arg(ratio, 0, 'f', 2)));
        }
    }

    // The desktop's palette, light or dark, changes no pixel of any window.
    void theWindowsKeepTheirClassicColours_data() { add_form_rows(); }

    void theWindowsKeepTheirClassicColours()
    {
        QFETCH(int, form);
        const auto id = static_cast<FormId>(form);
        const QImage under_dark = drawn(id);
        const std::unique_ptr<QStyle> light(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(light->standardPalette());
        qt::install_look();
        const QImage under_light = drawn(id);
        QApplication::setPalette(dark_desktop_palette());
        qt::install_look();
        QVERIFY(under_dark == under_light);
    }
};

QTEST_MAIN(DarkPalette)
#include "dark_palette_test.moc"
