#include "common/InertText.h"

#include "common/InertTextDocument.h"
#include "common/MarkupLimits.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QVector>

namespace {

const QString kMissingPicture = QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png");

bool isOutside(const QString& name)
{
    return !name.startsWith(QLatin1String(":/")) && !InertTextDocument::isProgramResource(QUrl(name));
}

// Drops what format would load from outside; true when it changed. A texture is a picture
// already loaded while parsing (only the program's own get that far): the rebuilt markup
// would name it by a key no widget can load, so it goes too when asked.
bool dropOutside(QTextFormat& format, bool textures = true)
{
    bool changed = false;
    if (format.hasProperty(QTextFormat::BackgroundImageUrl)
        && isOutside(format.property(QTextFormat::BackgroundImageUrl).toString())) {
        format.clearProperty(QTextFormat::BackgroundImageUrl);
        changed = true;
    }
    if (textures && format.background().style() == Qt::TexturePattern) {
        format.clearBackground();
        changed = true;
    }
    if (format.isImageFormat() && isOutside(format.toImageFormat().name())) {
        QTextImageFormat image = format.toImageFormat();
        image.setName(kMissingPicture);
        format = image;
        changed = true;
    }
    return changed;
}

bool namesOutside(const InertTextDocument& document)
{
    if (document.refusedLoads() > 0)
        return true;
    for (QTextFormat format : document.allFormats()) {
        if (dropOutside(format, false))
            return true;
    }
    return false;
}

void cleanFrame(QTextFrame* frame)
{
    QTextFrameFormat format = frame->frameFormat();
    if (dropOutside(format))
        frame->setFrameFormat(format);
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                QTextCharFormat cellFormat = cell.format();
                if (dropOutside(cellFormat))
                    cell.setFormat(cellFormat);
            }
        }
    }
    for (QTextFrame* child : frame->childFrames())
        cleanFrame(child);
}

void cleanBlocks(QTextDocument* document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        if (dropOutside(blockFormat))
            QTextCursor(block).setBlockFormat(blockFormat);
        QVector<QPair<QTextFragment, QTextCharFormat>> changed;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFormat format = it.fragment().charFormat();
            if (dropOutside(format))
                changed.append({it.fragment(), format.toCharFormat()});
        }
        for (const auto& fragment : changed) {
            QTextCursor cursor(document);
            cursor.setPosition(fragment.first.position());
            cursor.setPosition(fragment.first.position() + fragment.first.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(fragment.second);
        }
    }
}

} // namespace

QString InertText::toolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString InertText::markup(const QString& html)
{
    if (!Qt::mightBeRichText(html))
        return html;
    if (!MarkupLimits::htmlWithinDepth(html))
        return toolTip(html);
    InertTextDocument document;
    document.setHtml(html);
    if (!namesOutside(document))
        return html;
    cleanFrame(document.rootFrame());
    cleanBlocks(&document);
    // A fragment leaves out the document's own font, so the widget's font still holds.
    return QTextDocumentFragment(&document).toHtml();
}

void InertText::plain(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
}

void InertText::makeInert(QTextEdit* edit)
{
    auto* document = new InertTextDocument(edit);
    document->setDefaultFont(edit->document()->defaultFont());
    edit->setDocument(document);
}
