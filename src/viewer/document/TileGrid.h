#pragma once
// The document's pixels as square tiles: which ones a view needs, which are on their
// way, which the kit said are out of date. A stale tile is still drawn until its
// fresh one arrives, so typing does not flicker.

#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class TileGrid
{
public:
    explicit TileGrid(int tileSize);

    // A new document (or slide): nothing known, nothing on its way.
    void reset(QSize documentPixels);
    void resize(QSize documentPixels);
    QSize documentPixels() const { return m_document; }

    // Tiles (by pixel rectangle) that the visible area needs and nobody asked for yet;
    // each is marked as asked for.
    QList<QRect> wanted(const QRect &visible);
    // A tile painted by the kit; false when it is not one the grid asked for.
    bool deliver(const QRect &pixels, const QImage &image);
    // Marks the tiles under the rectangle (pixels) out of date; a null one means all.
    void invalidate(const QRect &pixels);

    struct Piece
    {
        QRect pixels;
        const QImage *image;
    };
    // The tiles on hand that lie in the visible area.
    QList<Piece> visiblePieces(const QRect &visible) const;
    bool hasTiles() const { return !m_tiles.isEmpty(); }

private:
    struct Tile
    {
        QImage image;
        bool fresh = false;
        bool requested = false;
        bool changedSinceRequest = false; // the answer on its way may show the old state
    };
    QRect tileRect(QPoint index) const;
    QList<QPoint> indexesIn(const QRect &pixels) const;

    int m_size;
    QSize m_document;
    QHash<QPoint, Tile> m_tiles;
};
