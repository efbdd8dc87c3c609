#pragma once
// A message from the office-kit helper, read as input from outside: the helper opens
// documents from other teachers and from the web, and one of them may take it over. Every
// length and count is read against the bytes that remain, and every coordinate is held to
// the document's range before it becomes a QRect.

#include "viewer/document/KitProtocol.h"
#include "viewer/document/LoadedDocument.h"
#include "viewer/document/SheetHeaders.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

struct KitAnswer
{
    enum class Verdict
    {
        Use,    // the values below hold, inside the document
        Drop,   // well formed, but outside the document: nothing to show
        Broken, // does not add up: the helper is not to be believed any more
    };

    // documentTwips: the size of the document the helper holds (empty: none); tileTwips: the
    // zoom its tiles were last asked at.
    static KitAnswer read(const KitProtocol::Message &message, QSize documentTwips,
                          int tileTwips = KitProtocol::TileTwips);

    // Ready, Loaded, LoadFailed, Tile, Saved, Warmed and HeaderCells end a wait for the helper, even when dropped.
    bool answersRequest() const;

    KitProtocol::Kind kind{};
    Verdict verdict = Verdict::Broken;
    quint32 request = 0;     // Loaded, LoadFailed, Tile, Saved
    LoadedDocument document; // Loaded
    QSize sizeTwips;         // SizeChanged
    QRect rect;              // Tile (pixels); Invalidate, Cursor (twips; null: everything, hidden)
    QList<QRect> rects;      // Selection (twips)
    QImage image;            // Tile
    SheetHeaders headers;    // HeaderCells (cut to the document)
    QString text;            // KitFailed, LoadFailed, Saved: the reason
    bool ok = false;         // Saved
};
