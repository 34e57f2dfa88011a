// Draws the console's topology picture (probe network, operations centre,
// customer site) and writes it as a 16-colour PNG.
//
//   make_topology OUT.png [SCALE]      SCALE 1 (480x231) or 2 (960x462)
//
// Everything is laid out in 1x pixel coordinates; at scale 2 the painter is
// scaled instead of the raster, so lines and text stay sharp.  Straight lines
// are filled pixel cells and outlines are stroked on pixel centres, so both
// sizes land on the same pixel grid.

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 231;

// Everything must stay inside this box (inclusive, 1x pixels); main()
// checks it so a layout slip cannot silently spill into the margins.
constexpr int kMinX = 134, kMaxX = 312, kMinY = 42, kMaxY = 221;

const QColor kLine(0x88, 0x88, 0x88);
const QColor kText(0x44, 0x44, 0x44);
const QColor kBadgeFill(0xe3, 0xec, 0xf8);
const QColor kBadgeEdge(0x6d, 0x93, 0xd2);
const QColor kBlue(0x24, 0x56, 0xb4);

// Fixed palette: a grey ramp for antialiased line art and text, plus the
// badge blues.  Fixing it keeps the output byte-identical between runs.
const QList<QRgb> kPalette = {
    0xffffffff, 0xffeeeeee, 0xffdddddd, 0xffcccccc, 0xffbbbbbb, 0xffaaaaaa, 0xff999999, 0xff888888,
    0xff777777, 0xff666666, 0xff555555, 0xff444444, 0xffe3ecf8, 0xffa9c1e6, 0xff6d93d2, 0xff2456b4,
};

QFont font(int pixels)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixels);
    f.setBold(true);
    // Whole-pixel glyph metrics keep the tiny captions crisp at 1x.
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// Fills the inclusive pixel box (l,t)-(r,b).
void cells(QPainter& p, int l, int t, int r, int b, const QColor& c = kLine)
{
    p.fillRect(QRectF(l, t, r - l + 1, b - t + 1), c);
}

// Outline path of an inclusive pixel box: a 1px pen on this path covers
// exactly the box's border pixels.
QRectF outline(int l, int t, int r, int b) { return QRectF(l + 0.5, t + 0.5, r - l, b - t); }

void rounded_box(QPainter& p, int l, int t, int r, int b, double radius)
{
    p.setPen(QPen(kLine, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outline(l, t, r, b), radius, radius);
}

// Staircase arrow heads: crisp at 1x and still clean when doubled.
// 'tip' is the outermost pixel; 'a'..'b' are the pixels the shaft occupies.
void head_right(QPainter& p, int tip, int a, int b)
{
    for (int k = 0; k < 4; ++k)
        cells(p, tip - k, a - k, tip - k, b + k);
}

void head_up(QPainter& p, int tip, int a, int b)
{
    for (int k = 0; k < 4; ++k)
        cells(p, a - k, tip + k, b + k, tip + k);
}

// Draws caps text centred on cx with its cap line on pixel row capTop.
void text(QPainter& p, const QFont& f, const QString& s, double cx, int cap_top, const QColor& c = kText)
{
    const QFontMetricsF fm(f);
    const double baseline = cap_top + std::round(fm.capHeight());
    p.setFont(f);
    p.setPen(c);
    p.drawText(QPointF(std::round(cx - fm.horizontalAdvance(s) / 2), baseline), s);
}

void badge(QPainter& p, int l, int t, int r, int b, char digit)
{
    p.setPen(QPen(kBadgeEdge, 1));
    p.setBrush(kBadgeFill);
    p.drawRoundedRect(outline(l, t, r, b), 2.5, 2.5);

    // Centre the digit on its ink, not its advance, so it sits optically
    // in the middle of such a small badge.
    const QFont f = font(11);
    const QString s(QChar::fromLatin1(digit));
    const QRectF ink = QFontMetricsF(f).tightBoundingRect(s);
    const QPointF centre((l + r + 1) / 2.0, (t + b + 1) / 2.0);
    p.setFont(f);
    p.setPen(kBlue);
    const QPointF at = centre - ink.center();
    p.drawText(QPointF(std::round(at.x()), std::round(at.y())), s);
}

// Sets text round the outside of a circle, starting at startAngle (degrees,
// clockwise from the positive x axis, y pointing down) and working towards
// smaller angles: down the left side and along the bottom.  Letters stay
// upright because rotated 5px caps turn to mush at 1x; each one sits on
// whole pixels with its inner corner on 'radius', just clear of the last.
void arc_text(QPainter& p, const QFont& f, const QString& s, QPointF centre, double radius, double start_angle)
{
    const QFontMetricsF fm(f);
    const int h = int(std::round(fm.capHeight()));
    const double to_rad = std::numbers::pi / 180;
    double angle = start_angle;
    QRect prev;
    int gap = 1;
    p.setFont(f);
    p.setPen(kText);
    for (const QChar ch : s) {
        if (ch == u' ') {
            gap = 3;
            continue;
        }
        const QRectF ink = fm.tightBoundingRect(QString(ch));
        const int w = int(std::ceil(ink.width()));
        QRect box;
        for (;; angle -= 0.25) {
            const QPointF corner = centre + radius * QPointF(std::cos(angle * to_rad), std::sin(angle * to_rad));
            box = QRect(int(std::round(corner.x())) - w, int(std::round(corner.y())), w, h);
            if (prev.isNull() || box.left() - prev.right() - 1 >= gap || box.top() - prev.bottom() - 1 >= gap)
                break;
        }
        p.drawText(QPointF(std::round(box.left() - ink.left()), box.top() + h), QString(ch));
        prev = box;
        gap = 1;
    }
}

void satellite(QPainter& p)
{
    // Solar panels either side of the body, each split into two cells.
    p.setPen(QPen(kLine, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(outline(161, 184, 171, 189));
    p.drawRect(outline(185, 184, 195, 189));
    cells(p, 166, 185, 166, 188);
    cells(p, 190, 185, 190, 188);
    // Struts and body.
    cells(p, 172, 186, 173, 187);
    cells(p, 183, 186, 184, 187);
    p.drawRect(outline(174, 182, 182, 191));
    cells(p, 176, 184, 180, 185);
    // Antenna and the signal it sends.
    cells(p, 178, 177, 178, 181);
    cells(p, 177, 176, 179, 176);
    const QPointF source(178.5, 176.5);
    for (double r : {4.5, 8.0}) {
        QPainterPath arc;
        const QRectF box(source.x() - r, source.y() - r, 2 * r, 2 * r);
        arc.arcMoveTo(box, 40);
        arc.arcTo(box, 40, 100);
        p.drawPath(arc);
    }
}

void draw(QPainter& p)
{
    const QFont caption = font(8);
    const QFont tiny = font(7);

    // Customer site: spam wall in front of the mail server.
    text(p, caption, QStringLiteral("ISP / CORPORATION"), 268, 42);
    rounded_box(p, 223, 49, 312, 92, 4);
    for (int y = 52; y <= 89; y += 4)
        cells(p, 267, y, 267, y + 1);
    text(p, tiny, QStringLiteral("SPAM"), 251.5, 65);
    text(p, tiny, QStringLiteral("WALL"), 251.5, 72);
    text(p, tiny, QStringLiteral("MAIL"), 290, 65);
    text(p, tiny, QStringLiteral("SERVER"), 290, 72);
    badge(p, 224, 64, 235, 76, '3');

    // Rule updates travel from the operations centre up to the spam wall.
    p.setPen(QPen(kLine, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(outline(227, 141, 309, 152));
    text(p, caption, QStringLiteral("RULE UPDATES"), 268.5, 144);
    cells(p, 248, 153, 248, 163);
    cells(p, 248, 93, 248, 140);
    head_up(p, 92, 248, 248);

    // Operations centre.
    rounded_box(p, 223, 164, 312, 199, 4);
    text(p, caption, QStringLiteral("HALVORN"), 274, 170);
    text(p, caption, QStringLiteral("OPERATIONS"), 274, 179);
    text(p, caption, QStringLiteral("CENTER (TARN)"), 274, 188);
    badge(p, 224, 176, 235, 187, '2');

    // Probe network.
    p.setPen(QPen(kLine, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(142.5, 153.5, 59, 60));
    satellite(p);
    badge(p, 144, 177, 155, 188, '1');
    arc_text(p, tiny, QStringLiteral("PROBE NETWORK"), QPointF(172, 183.5), 32, 205);

    // Probe network to the operations centre.
    cells(p, 202, 182, 222, 183);
    head_right(p, 223, 182, 183);
    // Probe network up and across to the customer site.
    cells(p, 169, 85, 169, 153);
    cells(p, 170, 85, 222, 85);
    head_right(p, 223, 85, 85);
}

} // namespace

int main(int argc, char** argv)
{
    const int scale = argc > 2 ? std::atoi(argv[2]) : 1;
    if (argc < 2 || argc > 3 || (scale != 1 && scale != 2)) {
        std::fprintf(stderr, "usage: make_topology OUT.png [1|2]\n");
        return 2;
    }

    // Fonts need a QGuiApplication; offscreen keeps this runnable in a build
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    if (QFontInfo(font(8)).family() != QLatin1String("Liberation Sans")) {
        std::fprintf(stderr, "make_topology: font Liberation Sans not found "
                             "(install fonts-liberation)\n");
        return 1;
    }

    QImage image(kWidth * scale, kHeight * scale, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        draw(p);
    }

    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inside =
                x >= kMinX * scale && x < (kMaxX + 1) * scale && y >= kMinY * scale && y < (kMaxY + 1) * scale;
            if (!inside && image.pixel(x, y) != 0xffffffff) {
                std::fprintf(stderr,
                             "make_topology: ink outside the drawing "
                             "area at (%d,%d)\n",
                             x, y);
                return 1;
            }
        }
    }

    const QImage out = image.convertToFormat(QImage::Format_Indexed8, kPalette, Qt::ThresholdDither);
    if (!out.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_topology: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
