#pragma once
// The scrolling surface of the document frame: draws the kit's tiles, the caret and
// the selection, and forwards keyboard and mouse to the kit in the document's twips.

#include "viewer/document/OfficeKit.h"
#include "viewer/document/TileGrid.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QRect>

class DocumentCanvas : public QAbstractScrollArea
{
    Q_OBJECT

public:
    DocumentCanvas(OfficeKit &kit, QWidget *parent = nullptr);

    void showDocument(const LoadedDocument &document);
    void clear();
    bool hasDocument() const { return m_active; }
    int part() const { return m_document.part; }

    // From the kit, for the document shown.
    void deliverTile(const QRect &pixels, const QImage &image);
    void invalidate(const QRect &twips);
    void resizeDocument(const QSize &twips);
    void moveCursor(const QRect &twips);
    void select(const QList<QRect> &twips);

signals:
    // The first tiles of the document are on the screen.
    void firstPainted();
    // A key that may change the document went to the kit (not one that only moves).
    void edited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QRect visibleArea() const;
    QRect toPixels(const QRect &twips) const;
    QPoint toTwips(QPoint viewportPos) const;
    void updateScrollBars();
    void requestTiles();
    void sendMouse(int type, QMouseEvent *event, int count);
    bool switchPart(QKeyEvent *event);
    static bool mayEdit(const QKeyEvent *event);

    OfficeKit &m_kit;
    TileGrid m_grid;
    LoadedDocument m_document;
    bool m_active = false;
    bool m_painted = false;
    int m_clicks = 1;
    QRect m_cursor;          // pixels
    QList<QRect> m_selection; // pixels
};
