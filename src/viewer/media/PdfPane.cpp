/*
 * Loads a PDF from bytes held in memory and shows it page by page. The view's page navigator holds
 * the current page; buttons go through goToPage, and showPage redraws the label and button states
 * from the navigator and the document. The document reads from the member buffer, so closing and
 * loading must keep a fixed order.
 */
#include "viewer/media/PdfPane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PdfPane::PdfPane(QWidget *parent)
    : QWidget(parent), m_document(new QPdfDocument(this)), m_view(new QPdfView(this)),
      m_previous(new QToolButton(this)), m_next(new QToolButton(this)), m_pageLabel(new QLabel(this))
{
    setObjectName(u"pdf"_s);
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::SinglePage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitInView);
    m_previous->setObjectName(u"previousPage"_s);
    m_previous->setText(u"上一页"_s);
    m_next->setObjectName(u"nextPage"_s);
    m_next->setText(u"下一页"_s);
    m_pageLabel->setObjectName(u"pageNumber"_s);

    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(m_previous);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addLayout(bar);

    connect(m_previous, &QToolButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    // The page can also change inside the view, without the buttons, and the label has to follow.
    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &PdfPane::showPage);
    showPage();
}

PdfPane::~PdfPane()
{
    // the document reads from the buffer until it is closed
    m_document->close();
}

bool PdfPane::setDocument(const QByteArray &bytes)
{
    // The document lets go of the buffer first, then the buffer is closed, because QBuffer ignores
    // setData while it is open.
    m_document->close();
    m_bytes.close();
    m_bytes.setData(bytes);
    m_bytes.open(QIODevice::ReadOnly);
    m_document->load(&m_bytes);
    // A file that loads but has no pages counts as unreadable.
    const bool ready = m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0;
    if (ready)
        goToPage(0);
    // This runs after a failure too, which clears the label and disables both buttons.
    showPage();
    return ready;
}

int PdfPane::pageCount() const
{
    return m_document->pageCount();
}

int PdfPane::currentPage() const
{
    return m_view->pageNavigator()->currentPage();
}

void PdfPane::goToPage(int page)
{
    // Pages outside the document are ignored; with no document the count is not above 0, so every
    // page is refused.
    if (page < 0 || page >= pageCount())
        return;
    // Passing the current zoom keeps it unchanged across the jump.
    m_view->pageNavigator()->jump(page, QPointF(), m_view->pageNavigator()->currentZoom());
    showPage();
}

void PdfPane::showPage()
{
    const int count = pageCount();
    // Pages count from 0 inside and from 1 for the reader: page 0 of 3 shows as 1 / 3, with only
    // the next button enabled.
    m_pageLabel->setText(count > 0 ? u"第 %1 / %2 页"_s.arg(currentPage() + 1).arg(count) : QString());
    m_previous->setEnabled(count > 0 && currentPage() > 0);
    m_next->setEnabled(count > 0 && currentPage() + 1 < count);
}
