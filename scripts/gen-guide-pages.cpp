// Draws the first-run guide's pages: per language a folder with guide_<n>.png (880 x 610) and
// guide_<n>@2x.png, each page a simple picture of what it introduces with its name and one
// line in that language. Built and run by gen-guide-pages.sh; the output is the same on
// every run with the same fonts.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Layout units, not pixels: drawPage multiplies them by the scale.
const int kWidth = 880;
const int kHeight = 610;
// The picture of each page sits in this box; the guide's buttons and indicators stay clear.
const QRectF kArt(290, 90, 300, 220);
const QColor kInk(0x26, 0x2b, 0x33);
const QColor kMuted(0x6b, 0x72, 0x80);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kLine(0xe3, 0xe7, 0xec);

// Both strings are UTF-8 and are decoded as such in drawPage.
struct Texts
{
    const char* title;
    const char* line;
};

// draw receives a painter already scaled to layout units, together with the page's accent.
struct Page
{
    QColor accent;
    std::function<void(QPainter&, const QColor&)> draw;
    Texts zh;
    Texts en;
};

QColor tint(const QColor& colour, int alpha)
{
    QColor c = colour;
    c.setAlpha(alpha);
    return c;
}

// Leaves its pen and brush on the painter, so whatever is drawn next must set its own.
void card(QPainter& p, const QRectF& rect, const QColor& fill, qreal radius = 14)
{
    p.setPen(QPen(kLine, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(rect, radius, radius);
}

// Stands in for text with one 9-unit bar per width, 20 units apart: starting at 126, three widths
// land at 126, 146 and 166.
void textLines(QPainter& p, qreal x, qreal y, const QList<qreal>& widths, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (qreal width : widths) {
        p.drawRoundedRect(QRectF(x, y, width, 9), 4.5, 4.5);
        y += 20;
    }
}

void bubble(QPainter& p, const QRectF& rect, const QColor& fill, bool tailLeft)
{
    QPainterPath path;
    path.addRoundedRect(rect, 18, 18);
    QPainterPath tail;
    const qreal y = rect.bottom() - 26;
    if (tailLeft) {
        tail.moveTo(rect.left() + 14, y);
        tail.lineTo(rect.left() - 12, rect.bottom() + 4);
        tail.lineTo(rect.left() + 34, rect.bottom() - 4);
    } else {
        tail.moveTo(rect.right() - 14, y);
        tail.lineTo(rect.right() + 12, rect.bottom() + 4);
        tail.lineTo(rect.right() - 34, rect.bottom() - 4);
    }
    tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // Uniting the shapes first gives one outline; as two overlapping subpaths, the default
    // odd-even fill would leave a hole where the tail meets the body.
    p.drawPath(path.united(tail));
}

void drawMessages(QPainter& p, const QColor& accent)
{
    bubble(p, QRectF(300, 100, 190, 92), QColor(0xf1, 0xf3, 0xf6), true);
    textLines(p, 324, 126, {128, 96, 60}, QColor(0xc4, 0xcb, 0xd4));
    bubble(p, QRectF(380, 208, 200, 88), accent, false);
    textLines(p, 404, 232, {140, 104, 70}, tint(kPaper, 220));
}

// All parts are fractions of size around the centre: at 64 the head has a radius of about 14 and
// sits about 18 above it.
void person(QPainter& p, const QPointF& centre, qreal size, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre + QPointF(0, -size * 0.28), size * 0.22, size * 0.22);
    QPainterPath shoulders;
    shoulders.addRoundedRect(QRectF(centre.x() - size * 0.38, centre.y() + size * 0.02, size * 0.76, size * 0.42),
                             size * 0.2, size * 0.2);
    p.drawPath(shoulders);
}

void drawContacts(QPainter& p, const QColor& accent)
{
    card(p, QRectF(300, 96, 280, 208), kPaper);
    p.setPen(Qt::NoPen);
    p.setBrush(tint(accent, 40));
    p.drawEllipse(QPointF(368, 168), 40, 40);
    person(p, QPointF(368, 172), 64, accent);
    textLines(p, 428, 148, {118, 84}, QColor(0xc4, 0xcb, 0xd4));
    // The organisation below the card's owner.
    p.setPen(QPen(kLine, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(368, 214), QPointF(368, 236));
    p.drawLine(QPointF(330, 236), QPointF(520, 236));
    for (qreal x : {330.0, 425.0, 520.0}) {
        // The circle and person of the previous round leave the painter without a pen, so the
        // line's pen is set again each time.
        p.setPen(QPen(kLine, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, 236), QPointF(x, 250));
        p.setPen(Qt::NoPen);
        p.setBrush(tint(accent, 40));
        p.drawEllipse(QPointF(x, 272), 20, 20);
        person(p, QPointF(x, 274), 32, accent);
    }
}

void drawWorkbench(QPainter& p, const QColor& accent)
{
    card(p, QRectF(310, 90, 260, 220), kPaper, 18);
    // One opacity per tile; the list must hold at least as many entries as the loop visits.
    const QList<int> alphas{255, 150, 200, 120, 255, 170, 200, 140, 230};
    for (int i = 0; i < 9; ++i) {
        // i % 3 is the column and i / 3 the row: tile 5 is at column 2, row 1, so its corner is
        // (482, 176).
        const QRectF tile(338 + (i % 3) * 72, 114 + (i / 3) * 62, 52, 46);
        p.setPen(Qt::NoPen);
        p.setBrush(tint(accent, alphas.at(i)));
        p.drawRoundedRect(tile, 12, 12);
        p.setBrush(tint(kPaper, 230));
        p.drawEllipse(tile.center(), 8, 8);
    }
}

void drawFavorites(QPainter& p, const QColor& accent)
{
    // The rear card comes first, and the front one, 16 units up and left, covers all but its edge.
    card(p, QRectF(318, 120, 236, 184), QColor(0xf7, 0xf8, 0xfa));
    card(p, QRectF(302, 104, 236, 184), kPaper);
    textLines(p, 330, 196, {170, 150, 110}, QColor(0xc4, 0xcb, 0xd4));
    // A bookmark ribbon with a star, over the card's corner.
    QPainterPath ribbon;
    ribbon.moveTo(470, 94);
    ribbon.lineTo(526, 94);
    ribbon.lineTo(526, 176);
    ribbon.lineTo(498, 156);
    ribbon.lineTo(470, 176);
    ribbon.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawPath(ribbon);
    QPainterPath star;
    const QPointF centre(498, 124);
    // Ten points 36 degrees apart alternate between the outer and inner radius. The angle starts
    // at -90 degrees, which is up because y grows downwards, so the first tip is at (498, 109).
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 ? 6.5 : 15;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(star);
    textLines(p, 330, 136, {110}, tint(accent, 110));
}

// Sizes are in pixels rather than points so the text does not depend on the screen's resolution.
// Without hinting, glyphs keep the same proportions at both scales. If the family is not
// installed, Qt substitutes another and the pages look different.
QFont guideFont(int pixelSize, int weight)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Everything is drawn in 880 x 610 units, and the painter's scale does the rest: scale 2 gives
// 1760 x 1220 pixels with shapes and text redrawn sharply, not an enlarged bitmap.
QImage drawPage(const Page& page, const Texts& texts, int scale)
{
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(kPaper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);

    // A soft wash of the page's colour behind the picture.
    QRadialGradient wash(kArt.center(), 260);
    // The wash fades to fully transparent at its radius of 260, so no edge shows against the
    // paper.
    wash.setColorAt(0, tint(page.accent, 34));
    wash.setColorAt(1, tint(page.accent, 0));
    p.fillRect(QRectF(0, 0, kWidth, kHeight), wash);
    page.draw(p, page.accent);

    p.setPen(kInk);
    p.setFont(guideFont(34, QFont::Bold));
    p.drawText(QRectF(100, 350, 680, 52), Qt::AlignCenter, QString::fromUtf8(texts.title));
    p.setPen(page.accent);
    p.setBrush(page.accent);
    // Centred under the title: 440 - 18 = 422 to 458.
    p.drawRoundedRect(QRectF(kWidth / 2.0 - 18, 410, 36, 4), 2, 2);
    p.setPen(kMuted);
    p.setFont(guideFont(18, QFont::Normal));
    p.drawText(QRectF(100, 428, 680, 34), Qt::AlignCenter, QString::fromUtf8(texts.line));
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before fonts can be used, so it is created ahead of any
    // drawing.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <guide folder>\n", argv[0]);
        // 2 means wrong usage; a folder or picture that cannot be written ends the run with 1,
        // leaving the earlier files in place.
        return 2;
    }
    const QList<Page> pages{
        {QColor(0x34, 0xbb, 0x9c), drawMessages,
         {"消息", "与同事单聊、群聊，消息随时送达"},
         {"Messages", "Chat with colleagues one to one or in groups"}},
        {QColor(0x2b, 0x83, 0xfd), drawContacts,
         {"联系人", "按组织架构找到同事，查看名片"},
         {"Contacts", "Find colleagues in your organisation and see their cards"}},
        {QColor(0xf4, 0xa0, 0x1a), drawWorkbench,
         {"工作台", "打开企业应用，处理日常工作"},
         {"Workbench", "Open your company's apps for your daily work"}},
        {QColor(0xe8, 0x5d, 0x3f), drawFavorites,
         {"收藏", "收藏消息、链接和文件，随时查看"},
         {"Favorites", "Keep messages, links and files to read later"}},
    };
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const char* language : {"zh_CN", "en"}) {
        const QString folder = root.filePath(QString::fromLatin1(language));
        // mkpath also succeeds when the folder exists, so a repeated run overwrites the pictures.
        if (!QDir().mkpath(folder))
            return 1;
        for (int i = 0; i < pages.size(); ++i) {
            const Page& page = pages.at(i);
            // QByteArray compares the characters; a bare == on the two pointers would not.
            const Texts& texts = QByteArray(language) == "en" ? page.en : page.zh;
            for (int scale : {1, 2}) {
                const QString name = QStringLiteral("guide_%1%2.png").arg(i + 1).arg(scale == 2 ? "@2x" : "");
                // PNG is lossless, so the last argument affects file size and not the picture.
                if (!drawPage(page, texts, scale).save(QDir(folder).filePath(name), "PNG", 9))
                    return 1;
            }
        }
    }
    return 0;
}
