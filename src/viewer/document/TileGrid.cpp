/*
 * Keeps tiles by column and row and moves them through a cycle: wanted() hands out those that need
 * painting, deliver() stores the answer, and invalidate() makes a tile wanted again. A tile's
 * image outlives its freshness, so visiblePieces() goes on offering it until another replaces it.
 */
#include "viewer/document/TileGrid.h"

TileGrid::TileGrid(int tileSize) : m_size(tileSize) {}

void TileGrid::reset(QSize documentPixels)
{
    m_tiles.clear();
    m_document = documentPixels;
}

void TileGrid::resize(QSize documentPixels)
{
    if (documentPixels == m_document)
        return;
    m_document = documentPixels;
    // Edge tiles change their extent; the rest keep their pixels but are repainted.
    invalidate({});
}

QRect TileGrid::tileRect(QPoint index) const
{
    // Tiles at the right and bottom edges are cut to the document: with 256-pixel tiles and a
    // document of 600 by 300, tile (2, 1) starts at (512, 256) and is 88 by 44.
    const QRect full(index.x() * m_size, index.y() * m_size, m_size, m_size);
    return full.intersected(QRect(QPoint(0, 0), m_document));
}

QList<QPoint> TileGrid::indexesIn(const QRect &pixels) const
{
    QList<QPoint> indexes;
    const QRect area = pixels.intersected(QRect(QPoint(0, 0), m_document));
    if (area.isEmpty())
        return indexes;
    // QRect's right() and bottom() are the last pixels inside, so an area 512 wide from 0 ends at
    // 511 and takes columns 0 and 1 of 256-pixel tiles, not 2.
    for (int row = area.top() / m_size; row <= area.bottom() / m_size; ++row)
        for (int column = area.left() / m_size; column <= area.right() / m_size; ++column)
            indexes.append(QPoint(column, row));
    return indexes;
}

QList<QRect> TileGrid::wanted(const QRect &visible)
{
    QList<QRect> requests;
    for (const QPoint &index : indexesIn(visible)) {
        Tile &tile = m_tiles[index];
        if (tile.fresh || tile.requested)
            continue;
        tile.requested = true;
        requests.append(tileRect(index));
    }
    return requests;
}

bool TileGrid::deliver(const QRect &pixels, const QImage &image)
{
    const QPoint index(pixels.x() / m_size, pixels.y() / m_size);
    auto it = m_tiles.find(index);
    if (it == m_tiles.end() || !it->requested || pixels != tileRect(index))
        return false;
    it->requested = false;
    // A change reported while the tile was being painted leaves it stale: the image is shown, but
    // the next wanted() asks for it again.
    it->fresh = !it->changedSinceRequest;
    it->changedSinceRequest = false;
    it->image = image;
    return true;
}

void TileGrid::invalidate(const QRect &pixels)
{
    if (pixels.isNull()) {
        for (Tile &tile : m_tiles) {
            tile.fresh = false;
            tile.changedSinceRequest = tile.requested;
        }
        return;
    }
    for (const QPoint &index : indexesIn(pixels)) {
        auto it = m_tiles.find(index);
        if (it != m_tiles.end()) {
            it->fresh = false;
            it->changedSinceRequest = it->requested;
        }
    }
}

QList<TileGrid::Piece> TileGrid::visiblePieces(const QRect &visible) const
{
    QList<Piece> pieces;
    for (const QPoint &index : indexesIn(visible)) {
        auto it = m_tiles.constFind(index);
        // The piece takes the image's own size, which can differ from the tile's after a resize.
        // The pointer leads into m_tiles and holds only until the grid next changes.
        if (it != m_tiles.constEnd() && !it->image.isNull())
            pieces.append({QRect(tileRect(index).topLeft(), it->image.size()), &it->image});
    }
    return pieces;
}
