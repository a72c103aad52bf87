#pragma once

#include <QString>

class QFontMetrics;
class QLabel;
class QMimeData;
class QTextEdit;

// Text from outside (the service, a peer, a file, the clipboard) in Qt's rich-text widgets.
// A label, tool tip or text edit that takes such text for markup loads every picture the
// markup names (<img src>, a background, a style sheet link) from the disk while it shows
// it, on the GUI thread, by any format Qt knows: a FIFO blocks the program for ever, a
// compressed SVG named .png inflates without end. Every such widget goes through here.
namespace InertText {

// Most characters of a text from outside that a tool tip carries: a tip is a few lines.
constexpr int kToolTipChars = 300;
// Most characters of a text from outside that any widget lays out, whatever its size: more
// than a full screen of small print, so nothing that could show is lost.
constexpr int kShownChars = 8000;

// Most characters of a name drawnName() reads: a longer one is read at its two ends only (half
// each), so its start and its ending (a file's type) still show after any run of invisible
// characters, and no name costs more than this to clean. Twice kShownChars: no name that
// shows whole is touched.
constexpr int kNameReadChars = 2 * kShownChars;

// Most combining marks drawn on one character: enough for any script, where longer runs
// only stack over the lines above and below.
constexpr int kCombiningRun = 4;
// Most lines of a text from outside that any widget lays out.
constexpr int kShownLines = 400;

// A display name as drawn (never as stored): without the invisible characters it starts
// with (format characters, marks without a base, blanks and fillers), without explicit
// direction controls (embeddings, overrides, isolates: an override shows "exe.pdf" for
// "pdf.exe"), and with each run of combining marks and zero-width characters cut to
// kCombiningRun; then cut to at most chars characters (the "…" included). The removal comes
// before the cut, so no run of invisible characters pushes a name's real ending out of view.
// A name longer than kNameReadChars is first cut in the middle ("…"), keeping both ends.
// Qt::ElideMiddle cuts to chars in the middle instead of at the end, so a file's type shows.
QString drawnName(const QString& name, int chars = kShownChars, Qt::TextElideMode mode = Qt::ElideRight);

// A name from outside drawn among the program's own words in width pixels: drawn as
// drawnName(), elided to the width, in an isolate.
QString nameAmongWords(const QString& name, const QFontMetrics& metrics, int width,
                       Qt::TextElideMode mode = Qt::ElideRight);

// A name from outside to stand among the program's own words: without explicit direction
// controls, in a first-strong isolate, so that the name and the words around it never
// reorder each other. Cut or elide the name before, never the result.
QString isolated(const QString& name);

// A text from outside as a widget may lay it out: each run of combining marks and
// zero-width characters cut to kCombiningRun, then at most chars characters and lines
// lines, with "…" where it was cut.
QString shown(const QString& text, int chars = kShownChars, int lines = kShownLines);

// Markup cut to at most chars characters (the "…" included) like a text, but never inside a
// tag or an entity; each run of combining marks cut as in shown().
QString cutMarkup(const QString& html, int chars);

// A tool tip that shows the text as written (tool tips take markup for markup), cut as
// shown() does to kToolTipChars.
QString toolTip(const QString& text);

// The text cut to at most chars characters (the "…" included) when longer, with "…" where
// it was cut: at the end, at the start for Qt::ElideLeft, in the middle for Qt::ElideMiddle.
// Never half a surrogate pair.
QString cut(const QString& text, int chars, Qt::TextElideMode mode = Qt::ElideRight);

// The characters that lines of width pixels can show: no glyph drawn is narrower than a
// pixel, so a line shows at most one character per pixel (and its break).
int charsFor(int width, int lines = 1);

// The text elided to width pixels in metrics' font, as QFontMetrics::elidedText, but only what
// can show is measured: a text of megabytes costs what a line costs.
QString elided(const QString& text, const QFontMetrics& metrics, int width,
               Qt::TextElideMode mode = Qt::ElideRight);

// True when html, taken for markup, would load anything outside the program's own resources
// (a picture, a background, a style sheet), or is beyond what the rich-text layout takes in
// bounded time (nested too deep, too many elements, tables).
bool namesOutside(const QString& html);

// For labels whose markup is part of what they show: markup that names nothing outside the
// program and stays within the markup bounds shows as markup, any other text as written;
// either cut as shown() does.
void setLabelText(QLabel* label, const QString& text);

// A label that shows its text as written, whatever it looks like.
void plain(QLabel* label);

// A text edit (or browser) whose document, and whatever is pasted into it, loads only the
// program's own resources.
void makeInert(QTextEdit* edit);

// Pastes source into edit as plain text when its markup is beyond the markup bounds; true
// when it did. The caller pastes as usual otherwise.
bool pasteBounded(QTextEdit* edit, const QMimeData* source);

// Pastes source into edit as plain text: its text, or the words of its markup when it has
// none, whatever the markup holds.
void pastePlain(QTextEdit* edit, const QMimeData* source);

} // namespace InertText
