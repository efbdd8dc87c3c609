#pragma once
// Reads the whole body behind a file address (http:// or file://) without blocking the window.

#include "base/Outcome.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class AddressFetch : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const Outcome<QByteArray> &)>;

    explicit AddressFetch(QObject *parent = nullptr);
    ~AddressFetch() override;

    // Starts reading; done runs once on this thread. A fetch already running is dropped.
    void fetch(const QUrl &address, Done done);

private:
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
};
