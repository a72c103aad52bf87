/*
 * Scales sizes, margins, pictures and style sheets by one process-wide factor kept in an atomic.
 * The value helpers read it through scaleFactor(), which computes it on first use; building the
 * application object takes it again and runs the registered hooks if it changed. The widget
 * functions build on those helpers and walk down a tree, each level handing its accepted children
 * back to scaleWidget. Style sheets pass through two stages: lengths first, then picture names.
 */
#include "common/DpiScale.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLayout>
#include <QMutex>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QWidget>

#include <atomic>
#include <climits>
#include <cmath>
#include <vector>

#include "common/CommonFun.h"

namespace {

// Constant-initialised, so constants built before main can use them in any order.
std::atomic<double> s_factor{1.0};
// Set after s_factor with release order and read with acquire order, so a thread that sees true
// also sees the computed factor.
std::atomic<bool> s_computed{false};
QBasicMutex s_hookMutex;

// A local static is built on first use, so hooks can be registered from static constructors
// whatever their order. Callers hold s_hookMutex while they touch the list.
std::vector<DpiScale::RescaleHook>& rescaleHooks()
{
    static std::vector<DpiScale::RescaleHook> hooks;
    return hooks;
}

double currentFactor()
{
    return s_factor.load(std::memory_order_relaxed);
}

// Converting a double outside the int range is undefined in C++, so NaN and both ends are dealt
// with before the cast.
int clampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);   // truncates toward zero
}

bool isUnlimited(qreal component)
{
    return component >= QWIDGETSIZE_MAX;
}

QSizeF scaleSizeF(const QSize& size, double factor)
{
    // With exactly one side unlimited, only the other is multiplied: at 1.5, 16777215 by 100
    // becomes 16777215 by 150. With both sides unlimited both grow, and scaleWidget caps them
    // again.
    const bool wideOpen = isUnlimited(size.width());
    const bool tallOpen = isUnlimited(size.height());
    QSizeF scaled(size);
    if (wideOpen && !tallOpen)
        scaled.setHeight(scaled.height() * factor);
    else if (!wideOpen && tallOpen)
        scaled.setWidth(scaled.width() * factor);
    else
        scaled *= factor;
    return scaled;
}

int roundToInt(qreal value)
{
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    return clampToInt(std::floor(value + 0.5));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A token that a following "x" or "t" turns into a length: "<digit>...p".
bool endsLengthToken(const QString& token)
{
    return token.size() >= 2 && isAsciiDigit(token.at(0)) && token.back() == QLatin1Char('p');
}

int tokenNumber(const QString& token)
{
    bool ok = false;
    // Drops the two unit letters, so "12px" gives 12. Digits that don't fit an int give 0.
    const int number = token.leftRef(token.size() - 2).toInt(&ok);
    return ok ? number : 0;
}

QSize boundedToWidgetLimit(const QSize& size)
{
    return size.boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

bool isScalableChild(const QObject* child)
{
    // Names starting with "qt_" belong to Qt's own inner widgets. The isWidgetType() test is what
    // makes the static_cast in scaleChildrenOf valid.
    const QString name = child->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !child->isWidgetType())
        return false;
    // The chat view scales its own contents.
    return !(name == QLatin1String("CChatView") && child->parent());
}

// The screen is known only once the application object exists.
void followPrimaryScreen()
{
    // The startup function also runs for a plain QCoreApplication, which has no screen; the factor
    // is then left as it is.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        DpiScale::updateScaleFactor();
}

// Qt takes the font DPI from QT_FONT_DPI once, when the application object is built, so it
// is set while the library loads. Without it a VEMBRO_DPI run scales sizes but not text in
// points, and shows something no real screen of that DPI shows. A QT_FONT_DPI of the
// caller's own is kept.
struct FontDpiFromOverride
{
    FontDpiFromOverride()
    {
        bool ok = false;
        const int dpi = qEnvironmentVariableIntValue(DpiScale::DPI_ENV_VAR, &ok);
        if (ok && dpi > 0 && !qEnvironmentVariableIsSet("QT_FONT_DPI"))
            qputenv("QT_FONT_DPI", QByteArray::number(dpi));
    }
} s_fontDpiFromOverride;

} // namespace

Q_COREAPP_STARTUP_FUNCTION(followPrimaryScreen)

double DpiScale::factorForDpi(int dpi)
{
    // The limits sit a hair below each step so that an exact ratio reaches it despite rounding:
    // 144 DPI is 1.5 and gives 1.5, while 120 DPI is 1.25 and falls back to 1.2. Below 1.2 the
    // result is 1.0, so nothing ever shrinks.
    const double ratio = dpi / 96.0;
    if (ratio < 1.1999999999)
        return 1.0;
    if (ratio < 1.4999999999)
        return 1.2;
    if (ratio < 1.9999999999)
        return 1.5;
    if (ratio < 2.4999999999)
        return 2.0;
    if (ratio < 2.9999999999)
        return 2.5;
    if (ratio < 3.4999999999)
        return 3.0;
    if (ratio < 3.9999999999)
        return 3.5;
    return 4.0;
}

double DpiScale::scaleFactor()
{
    if (s_computed.load(std::memory_order_acquire))
        return currentFactor();
    // Threads that race on the first call may each compute and store a factor. The value must be
    // stored before the flag, or another thread could return the initial 1.0.
    s_factor.store(factorForDpi(CommonFun::getLogicalDpi()), std::memory_order_relaxed);
    s_computed.store(true, std::memory_order_release);
    return currentFactor();
}

int DpiScale::updateScaleFactor()
{
    const int dpi = CommonFun::getLogicalDpi();
    const double factor = factorForDpi(dpi);
    const double previous = s_factor.exchange(factor, std::memory_order_acq_rel);
    if (previous != factor) {
        // The hooks are copied under the lock and run after it is released. The mutex is not
        // recursive, so a hook that called addRescaleHook under the lock would deadlock.
        std::vector<RescaleHook> hooks;
        {
            QMutexLocker lock(&s_hookMutex);
            hooks = rescaleHooks();
        }
        for (RescaleHook hook : hooks)
            hook();
    }
    return dpi;
}

bool DpiScale::isScaled()
{
    return currentFactor() > 1.0;
}

void DpiScale::addRescaleHook(RescaleHook hook)
{
    if (!hook)
        return;
    QMutexLocker lock(&s_hookMutex);
    rescaleHooks().push_back(hook);
}

int DpiScale::scaleValue(int value)
{
    const double factor = scaleFactor();
    // The exact comparison is sound because the factor only takes the fixed values that
    // factorForDpi returns.
    if (factor == 1.0)
        return value;
    return clampToInt(factor * value);
}

int DpiScale::unscaleValue(int value)
{
    const double factor = scaleFactor();
    if (factor == 1.0)
        return value;
    // Not an exact inverse of scaleValue, as both truncate: at 1.2, 7 scales to 8, and 8 comes
    // back as 6.
    return clampToInt(value / factor);
}

double DpiScale::scaleReal(double value)
{
    const double factor = scaleFactor();
    if (factor == 1.0)
        return value;
    return factor * value;
}

QPoint DpiScale::scalePoint(int x, int y)
{
    return QPoint(scaleValue(x), scaleValue(y));
}

QMargins DpiScale::scaleMargins(int left, int top, int right, int bottom)
{
    return QMargins(scaleValue(left), scaleValue(top), scaleValue(right), scaleValue(bottom));
}

QSize DpiScale::scaleSize(const QSize& size)
{
    const double factor = scaleFactor();
    if (factor == 1.0)
        return size;
    // Rounds where scaleValue truncates, so the two can differ by one: at 1.5 a side of 5 becomes
    // 8 here but 7 there.
    const QSizeF scaled = scaleSizeF(size, factor);
    return QSize(roundToInt(scaled.width()), roundToInt(scaled.height()));
}

QRect DpiScale::scaleRect(const QRect& rect)
{
    const double factor = scaleFactor();
    if (factor == 1.0)
        return rect;
    const QSizeF scaled = scaleSizeF(rect.size(), factor);
    // As QRectF::toRect, with the corners kept within int range.
    const int left = rect.left();
    const int top = rect.top();
    // QRect's second corner is inclusive, hence the -1. At 1.5 a rect at 10 with width 5 ends at
    // 17.5, rounded to 18, so its right edge is 17 and its width 8.
    return QRect(QPoint(left, top),
                 QPoint(roundToInt(left + scaled.width()) - 1, roundToInt(top + scaled.height()) - 1));
}

namespace {

QBasicMutex s_pictureTwinMutex;

bool hasPictureTwin(const QString& path)
{
    // Remembers each answer, found or not, for the life of the process, so the disk is asked once
    // per path. A twin that appears later goes unnoticed. Lookup and insert happen under the same
    // lock.
    static QHash<QString, bool> known;
    QMutexLocker lock(&s_pictureTwinMutex);
    auto found = known.constFind(path);
    if (found == known.constEnd())
        found = known.insert(path, QFileInfo::exists(path));
    return found.value();
}

// Each .png picture of the sheet is named as pictureFile names it.
QString withDoubleSizePictures(const QString& sheet)
{
    if (DpiScale::scaleFactor() < 1.5 || !sheet.contains(QLatin1String(".png"), Qt::CaseInsensitive))
        return sheet;
    // Group 1 is the opening quote, empty for a bare url, and group 2 the path without its suffix.
    // Paths holding an "@" don't match, so a picture already named "@2x" is left alone.
    static const QRegularExpression picture(QStringLiteral("url\\(\\s*([\"']?)([^()\"'@\\s]+)\\.png"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString out;
    int copied = 0;
    QRegularExpressionMatchIterator it = picture.globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString plain = match.captured(2) + QStringLiteral(".png");
        const QString twin = DpiScale::pictureFile(plain);
        if (twin == plain)
            continue;
        // Qt's style sheet parser rejects an "@" in a bare url, and with it the whole sheet.
        const bool bare = match.captured(1).isEmpty();
        out += sheet.midRef(copied, match.capturedStart(2) - copied);
        if (bare)
            out += QLatin1Char('"');
        out += twin;
        if (bare)
            out += QLatin1Char('"');
        copied = match.capturedEnd(0);
    }
    if (copied == 0)
        return sheet;
    out += sheet.midRef(copied);
    return out;
}

} // namespace

// A picture scaled up from its own pixels looks blocky; its twin keeps it sharp.
QString DpiScale::pictureFile(const QString& path)
{
    if (scaleFactor() < 1.5 || path.isEmpty())
        return path;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Rejects a path with no dot, with its last dot in a folder name ("a.b/c"), or with a file
    // name that starts with its only dot. A name already ending in "@2x" gets no second mark.
    if (dot <= path.lastIndexOf(QLatin1Char('/')) + 1 || path.leftRef(dot).endsWith(QLatin1String("@2x")))
        return path;
    const QString twin = path.left(dot) + QLatin1String("@2x") + path.midRef(dot);
    return hasPictureTwin(twin) ? twin : path;
}

QString DpiScale::scaleStyleSheet(const QString& styleSheet)
{
    if (scaleFactor() == 1.0 || styleSheet.isEmpty())
        return styleSheet;
    if (!styleSheet.contains(QLatin1String("px"), Qt::CaseInsensitive))
        return withDoubleSizePictures(styleSheet);

    QString out;
    out.reserve(styleSheet.size() + styleSheet.size() / 4);
    QString token;
    // One pass in which token holds a possible length: digits, and a "p" once it starts with a
    // digit. For "12px" at 1.5 it grows to "12p", the "x" completes it and "18px" is written.
    // Another character flushes the token unchanged, so the "p" of "padding" never starts a
    // length.
    for (const QChar c : styleSheet) {
        if (isAsciiDigit(c)) {
            token += c;
            continue;
        }
        const char16_t u = c.unicode();
        if ((u == u'p' || u == u'P') && !token.isEmpty() && isAsciiDigit(token.at(0))) {
            token += c;
            continue;
        }
        const bool pixels = (u == u'x' || u == u'X');
        const bool points = (u == u't' || u == u'T');
        if ((pixels || points) && endsLengthToken(token)) {
            token += c;
            // Held in 64 bits because the multiplication by 4 could overflow an int. 9pt at 1.5 is
            // truncated to 13, then 13 * 4 / 3 gives 17px.
            qint64 length = scaleValue(tokenNumber(token));
            if (points)
                length = length * 4 / 3;   // 96/72
            out += QString::number(length);
            out += QLatin1String("px");
            token.clear();
            continue;
        }
        token += c;
        out += token;
        token.clear();
    }
    // A sheet may end in digits with no unit, still waiting in token.
    out += token;
    return withDoubleSizePictures(out);
}

namespace {

const char* const kOwnContentsProperty = "dpiScalesOwnContents";

void scaleLayoutOf(QWidget* widget)
{
    if (QLayout* layout = widget->layout()) {
        const QMargins margins = layout->contentsMargins();
        layout->setContentsMargins(
            DpiScale::scaleMargins(margins.left(), margins.top(), margins.right(), margins.bottom()));
        // A negative spacing means "the style's default" and stays so.
        const int spacing = layout->spacing();
        if (spacing > 0)
            layout->setSpacing(DpiScale::scaleValue(spacing));
    }
}

void scaleChildrenOf(QWidget* widget)
{
    // Works on a copy of the list, so the loop holds even if scaling a child changes the widget's
    // children. A rejected child is skipped along with everything below it.
    const QObjectList children = widget->children();
    for (QObject* child : children) {
        if (isScalableChild(child))
            DpiScale::scaleWidget(static_cast<QWidget*>(child));
    }
}

} // namespace

void DpiScale::scaleWidget(QWidget* widget)
{
    if (!widget || scaleFactor() == 1.0)
        return;

    // A marked widget has had its layout and children scaled by scaleOwnContents; doing them here
    // too would multiply them twice.
    const bool ownContents = widget->property(kOwnContentsProperty).toBool();
    if (!ownContents)
        scaleLayoutOf(widget);

    // Qt caps sizes at QWIDGETSIZE_MAX anyway; capping here spares its warning.
    widget->setMinimumSize(boundedToWidgetLimit(scaleSize(widget->minimumSize())));
    // An unlimited maximum is multiplied and then capped back to the same limit, so it stays
    // unlimited.
    widget->setMaximumSize(boundedToWidgetLimit(scaleSize(widget->maximumSize())));

    const QString styleSheet = widget->styleSheet();
    const QString scaledSheet = scaleStyleSheet(styleSheet);
    // Setting a style sheet makes Qt restyle the widget and its children, so an unchanged one is
    // not set again.
    if (scaledSheet != styleSheet)
        widget->setStyleSheet(scaledSheet);

    if (!ownContents)
        scaleChildrenOf(widget);
}

void DpiScale::scaleOwnContents(QWidget* widget)
{
    if (!widget)
        return;
    // The mark is set before the factor is tested, so it is there even at 1.0. The insides are
    // scaled by direct calls below, since scaleWidget would skip them once the mark is set.
    widget->setProperty(kOwnContentsProperty, true);
    if (scaleFactor() == 1.0)
        return;
    scaleLayoutOf(widget);
    scaleChildrenOf(widget);
}
