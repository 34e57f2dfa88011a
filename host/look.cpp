#include "look.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

namespace tarn::qt {

namespace {

// Liberation Sans has the metrics the layouts were drawn for; the family
// list falls back to any sans-serif face when it is missing.
const QStringList kFaces{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Sans Serif")};

constexpr double kLetterSpacingPercent = 95.0;

double logical_dpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

} // namespace

int px(Twips t) { return to_pixels(t, logical_dpi()); }
QPoint px(Twips x, Twips y) { return {px(x), px(y)}; }
QRect px(Twips left, Twips top, Twips width, Twips height) { return {px(left), px(top), px(width), px(height)}; }

QFont dialog_font(const std::optional<FontSpec>& font)
{
    const FontSpec s = font.value_or(FontSpec{});
    QFont f;
    f.setFamilies(kFaces);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(s.points);
    f.setUnderline(s.underline);
    // The substitute face runs a little wider than the one the boxes were
    // laid out for; tightening every advance by 5% keeps each caption in its
    // box without growing any box.
    f.setLetterSpacing(QFont::PercentageSpacing, kLetterSpacingPercent);
    return f;
}

void install_look()
{
    // One style everywhere, so windows look and measure the same on every
    // desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(dialog_font(std::nullopt));
    QPalette p = QApplication::style()->standardPalette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    QApplication::setPalette(p);
}

// The classic appearance of the three scheme entries the forms use.
QColor colour(SystemColour c)
{
    switch (c) {
    case SystemColour::CaptionText: return QColor(0xFF, 0xFF, 0xFF);
    case SystemColour::Highlight: return QColor(0x00, 0x00, 0x80);
    case SystemColour::HighlightText: return QColor(0xFF, 0xFF, 0xFF);
    }
    return Qt::black;
}

} // namespace tarn::qt
