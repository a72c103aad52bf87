#pragma once

#include "common/PictureFile.h"

#include <QHash>
#include <QStaticText>
#include <QColor>
#include <QItemDelegate>
#include <QPixmap>
#include <QPointer>

class QAbstractItemView;

class SysUIData;

// Paints a favorites list row from its item data roles alone: a header with avatar,
// source name and time, and a body chosen by the favorite kind and the display kind.
class FavoriteDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit FavoriteDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setListHovered(bool hovered);
    bool isListHovered() const { return m_bListHovered; }

    // The part of a row text that a box of that width and that many lines can show; what
    // lies beyond is cut before any layout (a long elided-left text keeps its end).
    static QString boxText(const QString& text, int width, int lines, Qt::TextElideMode elide);
    // The texts laid out so far, as drawn (for tests).
    QStringList laidOutTexts() const;

private:
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                     const SysUIData& skin, bool serviceRow) const;
    void paintChatRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                      const SysUIData& skin) const;
    void paintMomentsRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                         const SysUIData& skin) const;
    void paintServiceRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                         const SysUIData& skin) const;
    void paintPlainRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Wrapped content text (at most maximumLines, 0 for no limit) at pixel size 14.
    void paintWrappedText(QPainter* painter, const QString& text, const QRect& box, int wrapWidth,
                          int maximumLines, const QColor& colour) const;
    void paintFileBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                      const SysUIData& skin) const;
    // The picture at the size drawn, from the picture cache (null until it is decoded).
    QPixmap cachedPicture(QPainter* painter, const QStyleOptionViewItem& option, const QString& path,
                          const QSize& size, PictureFile::Fit fit, bool* refused = nullptr) const;
    // A picture from outside: one the cache refused (a broken body behind a sound header, a
    // file that is not a picture) shows as failed, not as an empty box.
    QPixmap shownPicture(QPainter* painter, const QStyleOptionViewItem& option, const QString& path,
                         const QSize& size, PictureFile::Fit fit, const QString& failed) const;
    void repaintView();
    // A row text laid out once: elided to width on one line (lines 1) or wrapped by width to at
    // most lines (0 for no limit). Shaping text on every paint costs more than the pictures.
    struct TextKey
    {
        QString text;
        int width = 0;
        int lines = 0;
        int pixelSize = 0;
        int elide = 0;
        bool operator==(const TextKey& other) const
        {
            return width == other.width && lines == other.lines && pixelSize == other.pixelSize
                && elide == other.elide && text == other.text;
        }
    };
    friend uint qHash(const TextKey& key, uint seed);
    void drawLine(QPainter* painter, const QString& text, const QRect& box, int pixelSize, Qt::TextElideMode elide,
                  Qt::Alignment alignment) const;
    const QStaticText& laidOut(const TextKey& key) const;

    // The list last painted: repainted when a picture it asked for is ready.
    mutable QPointer<QAbstractItemView> m_view;
    bool m_bListHovered = false;
    QColor m_textColor{QStringLiteral("#666666")};
    QColor m_timeColor{QStringLiteral("#999999")};
    QColor m_backgroundColor{QStringLiteral("#ffffff")};
    mutable QHash<TextKey, QStaticText> m_texts;
};
