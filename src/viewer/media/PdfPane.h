#pragma once
// A PDF, one page at a time, fitted into its place, with buttons to go through the pages.

#include <QBuffer>
#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;
class QToolButton;

class PdfPane : public QWidget
{
    Q_OBJECT
public:
    explicit PdfPane(QWidget *parent = nullptr);
    ~PdfPane() override;

    // Shows the document; false (with the document's own status) when it cannot be read.
    bool setDocument(const QByteArray &bytes);

    int pageCount() const;
    int currentPage() const; // from 0
    void goToPage(int page);
    QPdfView *view() const { return m_view; }

private:
    void showPage();

    QBuffer m_bytes;
    QPdfDocument *m_document = nullptr;
    QPdfView *m_view = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_pageLabel = nullptr;
};
