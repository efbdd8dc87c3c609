#pragma once
// "在线升级": downloads the update package, showing each stage of the transfer and
// the bytes received; after a failure it says the update did not happen. Closing it cancels
// the download and leaves no partial file.

#include "utilities/core/UpdateDownload.h"

#include <QWidget>

class Prompter;
class QLabel;
class QProgressBar;

class FrmUpDate : public QWidget
{
    Q_OBJECT
public:
    static constexpr int LeftTwips = 5500;
    static constexpr int TopTwips = 3000;

    FrmUpDate(UpdateDownload::Options options, Prompter &prompter, QWidget *parent = nullptr);

    // The window's load: starts the one request.
    void load();
    // The label's text for a stage of the transfer (empty: the stage shows none).
    static QString stageText(int state);
    // Why the update did not happen, as the message says it (empty: it did, or was cancelled).
    static QString failureText(UpdateDownload::Result result);

    UpdateDownload *download() const { return m_download; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onStage(int state);
    void showProgress();
    void onFinished(UpdateDownload::Result result);

    Prompter &m_prompter;
    UpdateDownload *m_download = nullptr;
    bool m_started = false;
    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
};
