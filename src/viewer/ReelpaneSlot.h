#pragma once
// The place of the video control in the viewer. The control is found by its ProgID
// "Reelkit.Reelpane" (the library beside the program is registered first when that fails),
// made through its class factory and driven only through its meta-object.

#include <QPointer>
#include <QUrl>
#include <QWidget>

class ComponentNotice;

class ReelpaneSlot : public QWidget
{
    Q_OBJECT
public:
    static inline const QString ProgId = QStringLiteral("Reelkit.Reelpane");

    explicit ReelpaneSlot(QWidget *parent = nullptr);
    ~ReelpaneSlot() override;

    // Makes the control if there is none yet and calls its PlayMovie with the address.
    void PlayMovie(const QUrl &address);

    QWidget *control() const { return m_control; }
    QString noticeText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_control;
    ComponentNotice *m_notice = nullptr;
};
