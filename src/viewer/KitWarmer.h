#pragma once
// Makes the office helper ready ahead of the first document: once a listing has shown a name
// of a document kind and the program has been idle a moment, the helper starts in the
// background and its kit loads the parts those kinds need (text, spreadsheet, slides). A
// teacher who never meets a document pays nothing; one who does finds the kit loaded.

#include <QObject>
#include <QSet>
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
    // The kit's part for such a name ("swriter", "scalc", "simpress"); empty for other names.
    static QString kitModuleFor(const QString &name);

    // Names just shown to the teacher.
    void noticeNames(const QStringList &names);
    // How long the program must have been left alone before the helper starts.
    void setIdleDelay(int milliseconds) { m_idle.setInterval(milliseconds); }
    bool isWaiting() const { return m_idle.isActive(); }

private:
    void warm();
    void sendPending();

    OfficeKit &m_kit;
    QTimer m_idle;
    QSet<QString> m_pending; // parts listed, not yet asked for
    QSet<QString> m_asked;   // parts the running helper was asked to load
};
