#pragma once

// Sizes and style sheets of the shell are designed for 96 DPI; DpiScale multiplies
// them by one process-wide factor, rounded down to a few fixed steps so that sizes
// grow in predictable ratios.
//
// The factor is first taken before the application object exists (the VEMBRO_DPI
// environment variable, else 96 DPI), so program-wide constants can be scaled while
// the program loads. When a QGuiApplication is built, the factor is taken again from
// its primary screen (VEMBRO_DPI still wins) and the program-wide scaled constants are
// scaled anew from their base values; widgets are created after that and see one
// consistent factor.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

class DpiScale
{
public:
    // The DPI the sizes are designed for.
    static constexpr int BASE_DPI = 96;
    // Name of the environment variable that fixes the DPI (a positive integer such as 144).
    // When the library loads it also becomes the font DPI, unless QT_FONT_DPI is set.
    static constexpr const char* DPI_ENV_VAR = "VEMBRO_DPI";

    // The stored factor; computed from CommonFun::getLogicalDpi() on the first call.
    static double scaleFactor();
    // Takes the factor anew from CommonFun::getLogicalDpi() and returns that DPI. When the
    // factor changes, the registered rescale hooks run. Call it on the GUI thread only.
    static int updateScaleFactor();
    // The stored factor is above 1 (does not compute it).
    static bool isScaled();
    // The step for a logical DPI: 1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 3.5 or 4.0.
    static double factorForDpi(int dpi);

    // Each returns its input unchanged at factor 1.0. Results stay within int range.
    static int scaleValue(int value);      // truncated toward zero
    static int unscaleValue(int value);    // truncated toward zero
    static double scaleReal(double value);
    static QPoint scalePoint(int x, int y);
    static QMargins scaleMargins(int left, int top, int right, int bottom);
    // A component of QWIDGETSIZE_MAX or more means "no limit"; it is kept when the
    // other component is limited. Rounded to the nearest integer.
    static QSize scaleSize(const QSize& size);
    // Keeps the top-left corner and scales the size as scaleSize does.
    static QRect scaleRect(const QRect& rect);

    // The file to draw a picture from: from 1.5x on, its double-size twin "<name>@2x.<suffix>"
    // where one sits beside it (drawn at half its pixel size in design pixels); else path.
    static QString pictureFile(const QString& path);

    // Multiplies every "<digits>px" value by the factor and turns "<digits>pt" into px
    // (points at 96/72), and names the double-size twins of its .png pictures (pictureFile).
    static QString scaleStyleSheet(const QString& styleSheet);
    // Scales the layout margins and spacing, minimum and maximum sizes and style sheet
    // of the widget, then of each named child widget (not "qt_*", not "CChatView").
    // Scale a tree once only: a second call multiplies again.
    static void scaleWidget(QWidget* widget);
    // For a composite widget that sizes its own insides: scales its layout and named
    // children now and marks it, so that a later scaleWidget pass over a form scales the
    // widget's own limits and style sheet but leaves its insides alone.
    static void scaleOwnContents(QWidget* widget);

    // Program-wide values scaled while the program loads register a hook that scales
    // them again from their base values; it runs when updateScaleFactor changes the factor.
    using RescaleHook = void (*)();
    static void addRescaleHook(RescaleHook hook);
};
