/*
 * Chooses by file name between playing an address and fetching it to show as a picture or a PDF.
 * Media goes straight to the player view, which reads the address itself; other content arrives as
 * bytes and is decoded in showBytes. The view for each kind is made at first use and kept for
 * later addresses. The notice is shared by fetch and decoding errors, while playback errors stay
 * in the player view.
 */
#include "viewer/media/MediaPane.h"

#include "viewer/ComponentNotice.h"
#include "viewer/core/AddressFetch.h"
#include "viewer/media/MediaPlayerView.h"
#include "viewer/media/PdfPane.h"
#include "viewer/media/PictureView.h"

#include <QBuffer>
#include <QImageReader>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

MediaPane::MediaPane(QWidget *parent)
    : QWidget(parent), m_fetch(new AddressFetch(this)), m_notice(new ComponentNotice(this))
{
    setObjectName(u"WindowsMediaPlayer1"_s);
}

MediaPane::~MediaPane() = default;

void MediaPane::setURL(const QUrl &address)
{
    m_address = address;
    m_notice->hide();
    const QString name = address.fileName(QUrl::FullyDecoded);
    // The name alone decides, before a byte is read, and showBytes relies on this choice when the
    // bytes arrive.
    m_content = MediaContentOf::name(name);
    if (m_content == MediaContent::Media) {
        if (!m_media) {
            m_media = new MediaPlayerView(this);
            place(m_media);
        }
        m_media->play(address);
        return;
    }
    // pictures and PDFs are read whole, then shown
    m_fetch->fetch(address, [this](const Outcome<QByteArray> &bytes) {
        if (!bytes)
            fail(bytes.message());
        else
            showBytes(bytes.value());
    });
}

QString MediaPane::noticeText() const
{
    if (m_notice->isVisible())
        return m_notice->text();
    // Playback errors are shown by the player view's own notice, so its text is asked for when
    // this pane has none.
    return m_media ? m_media->noticeText() : QString();
}

void MediaPane::place(QWidget *content)
{
    content->setGeometry(rect());
    content->show();
    // A newly made child lies on top of its older siblings and would cover the notice.
    m_notice->raise();
}

void MediaPane::showBytes(const QByteArray &bytes)
{
    const QString name = m_address.fileName(QUrl::FullyDecoded);
    if (m_content == MediaContent::Picture) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        // Photos often store their rotation as metadata; this applies it while reading.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull())
            return fail(u"无法显示图片“%1”：%2"_s.arg(name, reader.errorString()));
        if (!m_picture) {
            m_picture = new PictureView(this);
            place(m_picture);
        }
        m_picture->setImage(image);
    } else {
        if (!m_pdf) {
            m_pdf = new PdfPane(this);
            place(m_pdf);
        }
        // The former document is closed before the new one loads, so a failure here does not leave
        // the old pages on show.
        if (!m_pdf->setDocument(bytes))
            return fail(u"无法显示 PDF 文件“%1”"_s.arg(name));
    }
    emit shown();
}

void MediaPane::fail(const QString &message)
{
    m_notice->showText(message);
    emit failed(message);
}

void MediaPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list needs one common pointer type, hence the casts; views not made yet are null and
    // skipped.
    for (QWidget *content : {static_cast<QWidget *>(m_media), static_cast<QWidget *>(m_picture),
                             static_cast<QWidget *>(m_pdf), static_cast<QWidget *>(m_notice)})
        if (content)
            content->setGeometry(rect());
}
