#pragma once
// The viewer window: one stored file, shown straight from its web address by the component
// its name asks for. Each opening is a fresh window; closing it releases every component.

#include "base/Outcome.h"
#include "viewer/ViewerContext.h"
#include "viewer/core/ViewerKind.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class ComponentNotice;
class DocumentFrame;
class FlashPlayer;
class MediaPane;
class QPushButton;
class ReelpaneSlot;

class Fo : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Vossfel播放");
    static inline const QString DocumentCaption = QStringLiteral("Vossfel office在线编辑");
    // The caption after a save that worked, until the next edit: a save says so without
    // a dialog.
    static inline const QString SavedCaption = QStringLiteral("Vossfel office在线编辑（已保存）");

    // Keeps fileName for the window's life and starts the component for it.
    Fo(const ViewerContext &context, const QString &fileName, QWidget *parent = nullptr);
    ~Fo() override;

    QString fileName() const { return m_fileName; }
    QUrl address() const { return m_address; }
    QString kindKey() const { return m_kindKey; }
    ViewerComponent component() const { return m_component; }
    // The message shown when the name gives no address (empty otherwise).
    QString noticeText() const;

    ReelpaneSlot *reelpane() const { return Reelpane1; }
    FlashPlayer *flashPlayer() const { return ShockwaveFlash1; }
    DocumentFrame *documentFrame() const { return FramerControl1; }
    MediaPane *mediaPlayer() const { return WindowsMediaPlayer1; }
    QPushButton *saveButton() const { return Command1; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Edits not yet saved are never dropped without asking.
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    Status save();

    ViewerContext m_context;
    const QString m_fileName;
    QUrl m_address;
    QString m_kindKey;
    ViewerComponent m_component = ViewerComponent::MediaPlayer;

    ReelpaneSlot *Reelpane1 = nullptr;
    QWidget *Picture2 = nullptr;
    FlashPlayer *ShockwaveFlash1 = nullptr;
    QWidget *Picture1 = nullptr;
    DocumentFrame *FramerControl1 = nullptr;
    MediaPane *WindowsMediaPlayer1 = nullptr;
    QPushButton *Command1 = nullptr;
    ComponentNotice *m_notice = nullptr;
    // the controls the resize arithmetic places, by name
    QHash<QString, QPointer<QWidget>> m_placed;
};
