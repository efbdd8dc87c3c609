#pragma once
// The main window: folder tree on the left, file grid on the right, the toolbar,
// menus and status bar. It lists and searches; operations act through it.

#include "operations/MainWindowPort.h"
#include "shell/layout/MainWindowLayout.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class Clock;
class FileStore;
class FileListModel;
class KitWarmer;
class VideoWarmer;
class LibraryOperations;
class ForBar;
class LibraryConnection;
class Prompter;
struct Settings;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class UtilityWindows;

class Formwl : public QMainWindow, public MainWindowPort
{
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl &)>;

    Formwl(const Settings &settings, LibraryConnection &connection, Prompter &prompter,
           FileStore &store, Clock &clock, QWidget *parent = nullptr);
    ~Formwl() override;

    // The window's load: component registration, share buttons off, launcher,
    // avatar, folder tree, grid set-up. Run once, before the window is shown.
    void load();

    // Folder tree and listing.
    void LoadFolderTree();
    void clearFolderTree();
    void listSelectedFolder();

    // What the operations see and do (MainWindowPort).
    std::optional<SelectedNode> selectedNode() const override;
    QString ClickedNodePath() const override { return m_clickedNodePath; }
    QString CurrentFolderName() const override { return m_currentFolderName; }
    QString currentText() const override { return m_currentText; }
    QString text1() const override;
    void setText1(const QString &text) override;
    QString text2() const override;
    void minimize() override;
    void maximize() override;
    void showBusy() override;
    void hideBusy() override;
    void setBusyStep(const QString &step) override;
    Status runTransfer(const std::function<Status(const TransferControl &)> &job) override;
    void runQuietly(const std::function<void()> &call) override;
    void reloadFolderTree(bool clearFirst) override;
    void relistCurrentFolder(const QString &keepSelected) override;
    void focusText1() override;
    void showAvatar(const QString &path) override;
    bool transferRunning() const { return m_transferRunning; }
    // An operation or a transfer is under way; other commands wait for its end.
    bool busy() const { return m_operationRunning || m_transferRunning; }

    enum class SearchEntry { Button, Toolbar };
    void SearchSharedFiles(SearchEntry entry);

    // Toolbar dispatch by button index (1 to 8).
    void toolbarClicked(int index);

    // The folder lock, password and update windows behind the toolbar and "升级".
    UtilityWindows &utilityWindows() { return *m_utilities; }

    // Where mail and web addresses go (the browser by default; tests record them).
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // The viewer window, closed by a double-click on the grid before a new one opens.
    void setViewer(QWidget *viewer) { m_viewer = viewer; }

    // Told the names the grid shows, so the office helper is ready before a document opens.
    void setKitWarmer(KitWarmer *warmer);
    // The same for the video control, before an FLV opens.
    void setVideoWarmer(VideoWarmer *warmer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    using NameWatcher = std::function<void(const QStringList &names)>;
    // Hands the watcher the names of every listing and of each page the grid adds; an empty
    // watcher ends what links held.
    void watchShownNames(QList<QMetaObject::Connection> &links, NameWatcher watcher);
    void buildControls();
    void buildMenus();
    void buildToolbar();
    void setUpGrid();
    void applyLayout();
    void place(QWidget *w, MainWindowLayout::Control c);
    void loadAvatar();
    void showGrid(bool grid);
    QString nodePath(const QTreeWidgetItem *item) const;
    void listFolder(const QString &nodeText);
    // Selects the first row with this name, reading on until it comes; false if none.
    bool selectRow(const QString &name);
    void showAbout();
    void reportProblem();
    void onTreeRelease();
    void onGridDoubleClick();
    void onGridRowClicked(int row);
    void openUrl(const QString &address);
    // Runs a library operation unless one is already running (a transfer keeps the
    // window alive, so a second click must wait for it to end).
    void operation(void (LibraryOperations::*command)());
    // Files dragged from the desktop onto the tree or the grid (FormwlDrops.cpp).
    bool dragEvent(QWidget *viewport, QEvent *event);
    void dropFiles(QWidget *viewport, const QPoint &at, const QStringList &paths);
    void wireOperations();

    const Settings &m_settings;
    LibraryConnection &m_connection;
    Prompter &m_prompter;
    FileStore &m_store;
    UrlOpener m_openUrl;
    std::unique_ptr<LibraryOperations> m_operations;
    std::unique_ptr<UtilityWindows> m_utilities;
    bool m_operationRunning = false;
    MainWindowLayout m_layout;

    QString m_clickedNodePath;
    QString m_currentFolderName;
    QString m_currentText;
    bool m_gridShowsFolder = false; // a folder's listing, not a search's result
    QString m_searchKeyword;        // the search the grid shows, when it shows one
    QPointer<QWidget> m_viewer;
    QPointer<ForBar> m_bar;
    bool m_transferRunning = false;
    bool m_closing = false; // closed while an operation ran: it must not show the window again

    FileListModel *m_files = nullptr;
    QList<QMetaObject::Connection> m_kitWarmerLinks;
    QList<QMetaObject::Connection> m_videoWarmerLinks;
    QWidget *m_client = nullptr;
    QWidget *CoolBar1 = nullptr;
    QWidget *Picture2 = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image4 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *statusPanel1 = nullptr;
    QLabel *statusPanel2 = nullptr;
    QWidget *Picture1 = nullptr;
    QLabel *Image3 = nullptr;
    QLineEdit *Text2 = nullptr;
    QPushButton *Command2 = nullptr;
    QTreeWidget *TV = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Picture5 = nullptr;
    QWidget *Picture3 = nullptr;
    QTableView *LV = nullptr;
    QLabel *Image2 = nullptr;
    QMenu *yjcd = nullptr;
};
