#pragma once
// Fetches a document's address (http://, https:// or file://) into its working copy,
// streaming to disk; finished() carries the failure to show, if any.

#include "base/Outcome.h"

#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

class DocumentFetch : public QObject
{
    Q_OBJECT

public:
    explicit DocumentFetch(QObject *parent = nullptr);
    ~DocumentFetch() override;

    // Starts fetching; an earlier fetch of this object is abandoned.
    void start(const QUrl &address, const QString &targetPath);
    void abort();

    // The name of the document as the address gives it (its last path segment).
    static QString nameOf(const QUrl &address);

signals:
    void finished(const Status &result);

private:
    void copyLocal(const QUrl &address);
    void networkFinished();
    void finish(Status result);

    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_target;
    QString m_name;
    bool m_writeFailed = false;
};
