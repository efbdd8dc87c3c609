#pragma once
// The media player's place in the viewer: it plays what it is given, and shows a picture or
// a PDF in the same place instead.

#include "viewer/core/MediaContent.h"

#include <QUrl>
#include <QWidget>

class AddressFetch;
class ComponentNotice;
class MediaPlayerView;
class PdfPane;
class PictureView;

class MediaPane : public QWidget
{
    Q_OBJECT
public:
    explicit MediaPane(QWidget *parent = nullptr);
    ~MediaPane() override;

    // Shows or plays the file at the address.
    void setURL(const QUrl &address);
    QUrl URL() const { return m_address; }

    MediaContent content() const { return m_content; }
    MediaPlayerView *mediaPlayer() const { return m_media; }
    PictureView *picture() const { return m_picture; }
    PdfPane *pdf() const { return m_pdf; }
    QString noticeText() const;

signals:
    // A picture or a PDF is on show.
    void shown();
    void failed(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(QWidget *content);
    void showBytes(const QByteArray &bytes);
    void fail(const QString &message);

    QUrl m_address;
    MediaContent m_content = MediaContent::Media;
    AddressFetch *m_fetch = nullptr;
    ComponentNotice *m_notice = nullptr;
    MediaPlayerView *m_media = nullptr;
    PictureView *m_picture = nullptr;
    PdfPane *m_pdf = nullptr;
};
