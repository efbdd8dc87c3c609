#pragma once
// Starts the office helper ahead of the first document: once a listing has shown a name of a
// document kind and the program has been idle a moment. A teacher who never meets a document
// pays nothing; one who does finds the kit loaded when the document opens.

#include <QObject>
#include <QStringList>
#include <QTimer>

class OfficeKit;

class KitWarmer : public QObject
{
    Q_OBJECT
public:
    explicit KitWarmer(OfficeKit &kit, QObject *parent = nullptr);

    // A name the office kit would open in the viewer ("教案.doc", "表.xlsx", ...).
    static bool isDocumentName(const QString &name);

    // Names just shown to the teacher.
    void noticeNames(const QStringList &names);
    // How long the program must have been left alone before the helper starts.
    void setIdleDelay(int milliseconds) { m_idle.setInterval(milliseconds); }
    bool isWaiting() const { return m_idle.isActive(); }

private:
    void warm();

    OfficeKit &m_kit;
    QTimer m_idle;
};
