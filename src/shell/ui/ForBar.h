#pragma once
// The busy window: red text on nothing, shown while a transfer runs, with how
// far it has come and a way to stop it.

#include <QWidget>

class QLabel;
class QPushButton;

class ForBar : public QWidget
{
    Q_OBJECT
public:
    explicit ForBar(QWidget *parent = nullptr);

    // Bytes moved so far and the size (0 while unknown).
    void setProgress(qint64 done, qint64 total);
    void setCancellable(bool cancellable);
    // Which file of a batch travels now, above the progress; empty hides the line.
    void setStep(const QString &step);
    QString progressText() const;
    QString stepText() const;

    static QString formatProgress(qint64 done, qint64 total);

signals:
    void cancelRequested();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Cuts the window down to its text and button, so nothing else shows even
    // where the desktop cannot draw see-through windows.
    void updateMask();
    // Places the lines for what they say now, then cuts the window to them: the shape is
    // only ever taken from lines in their final places.
    void relayout();

    QLabel *Label1 = nullptr;
    QLabel *m_step = nullptr;
    QLabel *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
};
