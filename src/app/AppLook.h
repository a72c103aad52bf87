#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class SysUIData;

// The program-wide fonts and style sheet set once at start.
namespace AppLook {

// "Microsoft YaHei", else "微软雅黑", else "SimSun", whichever of them is installed first.
QString applicationFontFamily(const QStringList& installedFamilies);

// Sets the application font (10 pt) and returns the menu font, already set for "QMenu":
// the family of the icon font file when it loads, else "Microsoft YaHei".
QFont applyFonts(const QString& iconFontFile);

// The style sheet texts joined by line breaks, the idle vertical scroll bar and the
// skin's five check-box fragments; scaled for the screen.
QString applicationStyleSheet(const QStringList& texts, const SysUIData& skin);

} // namespace AppLook
