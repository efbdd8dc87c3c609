#pragma once
// The scrolling surface of the document frame: draws the kit's tiles, the caret and
// the selection at its zoom, a spreadsheet's headers beside them, and forwards keyboard
// and mouse to the kit in the document's twips. A presentation opens fitted to the width
// and stays so until the teacher zooms (Ctrl and the wheel).

#include "viewer/document/OfficeKit.h"
#include "viewer/document/TileGrid.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QRect>

class SheetHeaderBar;

class DocumentCanvas : public QAbstractScrollArea
{
    Q_OBJECT

public:
    DocumentCanvas(OfficeKit &kit, QWidget *parent = nullptr);

    void showDocument(const LoadedDocument &document);
    void clear();
    bool hasDocument() const { return m_active; }
    int part() const { return m_document.part; }
    int zoomPercent() const;
    // A spreadsheet's column letters and row numbers; hidden for other kinds.
    SheetHeaderBar *columnHeader() const { return m_columnHeader; }
    SheetHeaderBar *rowHeader() const { return m_rowHeader; }

    // From the kit, for the document shown.
    void deliverTile(quint32 request, const QRect &pixels, const QImage &image);
    void invalidate(const QRect &twips);
    void resizeDocument(const QSize &twips);
    void moveCursor(const QRect &twips);
    void select(const QList<QRect> &twips);
    void deliverHeaders(quint32 request, const SheetHeaders &headers);

signals:
    // The first tiles of the document are on the screen.
    void firstPainted();
    // A key that may change the document went to the kit (not one that only moves).
    void edited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool isSheet() const;
    QRect visibleArea() const;
    QSize documentPixels() const;
    QRect toPixels(const QRect &twips) const;
    QPoint toTwips(QPoint viewportPos) const;
    void updateScrollBars();
    void requestTiles();
    // The zoom that shows the page's whole width in the frame.
    int fittingTileTwips() const;
    // Keeps the document point under `anchor` (viewport pixels) where it is.
    void setZoom(int tileTwips, QPoint anchor);
    void zoomStep(int steps, QPoint anchor);
    void placeHeaders();
    void requestHeaders();
    void showHeaders();
    void sendMouse(int type, QMouseEvent *event, int count);
    bool switchPart(QKeyEvent *event);
    static bool mayEdit(const QKeyEvent *event);

    OfficeKit &m_kit;
    TileGrid m_grid;
    LoadedDocument m_document;
    bool m_active = false;
    bool m_painted = false;
    int m_clicks = 1;
    int m_tileTwips = KitProtocol::TileTwips; // the zoom
    bool m_fitWidth = false;
    int m_wheelRest = 0;
    quint32 m_tilesFrom = 0; // tiles asked for before this request are of another zoom
    QRect m_cursor;           // twips
    QList<QRect> m_selection; // twips
    SheetHeaderBar *m_columnHeader = nullptr;
    SheetHeaderBar *m_rowHeader = nullptr;
    SheetHeaders m_headers;
    QRect m_headersArea;      // pixels the headers on hand cover, at their zoom
    quint32 m_headersAsked = 0; // the request on its way; 0: none
    QRect m_headersAsking;
    bool m_headersStale = false;
};
