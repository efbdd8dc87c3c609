/*
 * Builds the main window out of hand-placed child widgets and turns their events into calls on the
 * library operations, dialogs or the browser. The constructor creates controls, then menus, then
 * the toolbar, which reads its tips from the menu actions; load() later fills in the avatar,
 * folder tree, grid and promotion. Every resize of the client widget arrives in eventFilter, and
 * from there applyLayout asks m_layout for new rectangles and moves each control. The same filter
 * serves the tree and grid viewports: drags, releases, tool tips and the right-click menu. Closing
 * while busy() is true first asks the running work to stop.
 */
#include "shell/ui/Formwl.h"

#include "base/LibraryConnection.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "library/FileListModel.h"
#include "library/LibraryNames.h"
#include "operations/LibraryOperations.h"
#include "shell/startup/ComponentRegistration.h"
#include "shell/startup/DesktopShortcut.h"
#include "shell/startup/ProgramVersion.h"
#include "shell/ui/BuiltinPictures.h"
#include "shell/ui/ForBar.h"
#include "shell/ui/LeftClickFilter.h"
#include "shell/ui/PlainText.h"
#include "utilities/ui/UtilityWindows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>

using namespace Qt::StringLiterals;
using L = MainWindowLayout;

namespace {

// setFamilies gives Qt an ordered list to match against, so a system without the first names falls
// through to the Noto face.
QFont songti(int pointSize, bool bold = false)
{
    QFont f(u"宋体"_s, pointSize);
    f.setFamilies({u"宋体"_s, u"SimSun"_s, u"Noto Sans CJK SC"_s});
    f.setBold(bold);
    return f;
}

} // namespace

// Settings, connection, prompter and store are kept as references, so they must outlive the
// window. The order of the build calls matters: buildToolbar looks up actions that buildMenus has
// named.
Formwl::Formwl(const Settings &settings, LibraryConnection &connection, Prompter &prompter,
               FileStore &store, Clock &clock, QWidget *parent)
    : QMainWindow(parent), m_settings(settings), m_connection(connection), m_prompter(prompter),
      m_store(store),
      m_openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); }),
      m_layout(MainWindowLayout::design())
{
    // The operations receive this window while its control pointers are still null; they can act
    // on the controls only after buildControls has run.
    m_operations = std::make_unique<LibraryOperations>(settings, connection, store, prompter,
                                                       clock, *this);
    setObjectName(u"Formwl"_s);
    setWindowTitle(u"vossfelArduneTuvello"_s);
    setWindowIcon(BuiltinPictures::programIcon());
    // Closing only hides the window. Its owner, AppStart, holds it in a unique_ptr, so a deletion
    // by Qt on close would lead to a second one there.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
    buildMenus();
    buildToolbar();
    wireOperations();
    const int dpi = logicalDpiX();
    // The design size covers the client area alone, with the status bar inside it, so the menu
    // bar's height is added on top. sizeHint is used because the bar has not been laid out yet.
    resize(L::twipsToPixels(L::DesignScaleWidth, dpi),
           L::twipsToPixels(L::DesignScaleHeight, dpi) + menuBar()->sizeHint().height());
}

Formwl::~Formwl()
{
    // The pointer is a QPointer: if the bar has already been destroyed it reads null, and deleting
    // null does nothing.
    delete m_bar.data(); // a top-level window of its own
}

void Formwl::buildControls()
{
    m_client = new QWidget(this);
    m_client->setObjectName(u"client"_s);
    m_client->setAutoFillBackground(true);
    QPalette pal = m_client->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_client->setPalette(pal);
    // This filter is what drives the layout: no Qt layout manages the client's children, so
    // without the resize events seen there the controls would keep their initial geometry.
    m_client->installEventFilter(this);
    setCentralWidget(m_client);

    auto named = [](QWidget *w, const QString &name) {
        w->setObjectName(name);
        return w;
    };

    CoolBar1 = named(new QWidget(m_client), u"CoolBar1"_s);
    CoolBar1->setAutoFillBackground(true);
    Picture2 = named(new QWidget(CoolBar1), u"Picture2"_s);
    Toolbar1 = new QToolBar(Picture2);
    Toolbar1->setObjectName(u"Toolbar1"_s);
    Toolbar1->setIconSize(QSize(32, 32));
    Toolbar1->setMovable(false);
    Image1 = new QLabel(Toolbar1);
    Image1->setObjectName(u"Image1"_s);
    Image4 = new QLabel(Picture2);
    Image4->setObjectName(u"Image4"_s);
    Image4->setToolTip(u"全球最大网络电影点击下载"_s);
    Image4->setScaledContents(true);
    Image4->setCursor(Qt::PointingHandCursor);
    Image4->installEventFilter(this);
    connect(LeftClickFilter::install(Image4), &LeftClickFilter::clicked, this,
            [this] { openUrl(m_settings.PromoDownloadUrl); });

    // The status bar is a plain child of the client and is not handed to setStatusBar, so
    // applyLayout places it like the other controls.
    StatusBar1 = new QStatusBar(m_client);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);
    statusPanel1 = new QLabel(u"vossfelArduneTuvello"_s, StatusBar1);
    statusPanel2 = new QLabel(StatusBar1);
    statusPanel2->setObjectName(u"StatusPanel2"_s);
    statusPanel2->setTextFormat(Qt::PlainText); // it carries a folder name
    StatusBar1->addWidget(statusPanel1);
    StatusBar1->addWidget(statusPanel2, 1);

    Picture1 = named(new QWidget(m_client), u"Picture1"_s);
    Image3 = new QLabel(Picture1);
    Image3->setObjectName(u"Image3"_s);
    Image3->setScaledContents(true);
    Image3->setMouseTracking(true);
    Image3->setCursor(Qt::PointingHandCursor);
    Image3->installEventFilter(this);
    // Going through operation() means a click on the avatar is refused while another library
    // operation runs.
    connect(LeftClickFilter::install(Image3), &LeftClickFilter::clicked, this,
            [this] { operation(&LibraryOperations::SetAvatar); });
    Text2 = new QLineEdit(Picture1);
    Text2->setObjectName(u"Text2"_s);
    // A click empties the whole search box, including a keyword typed a moment before.
    connect(LeftClickFilter::install(Text2), &LeftClickFilter::clicked, Text2, &QLineEdit::clear);
    Command2 = new QPushButton(u"搜"_s, Picture1);
    Command2->setObjectName(u"Command2"_s);
    TV = new QTreeWidget(Picture1);
    TV->setObjectName(u"TV"_s);
    TV->setHeaderHidden(true);
    TV->setRootIsDecorated(true);
    // Scroll areas receive mouse and drag events on their viewport, so the filter and the drop
    // setting go there and not on the tree itself. The grid below is treated the same way.
    TV->viewport()->installEventFilter(this);
    TV->viewport()->setAcceptDrops(true);
    Command3 = new QPushButton(u"父目录"_s, Picture1);
    Command3->setObjectName(u"Command3"_s);
    Command4 = new QPushButton(u"子目录"_s, Picture1);
    Command4->setObjectName(u"Command4"_s);
    Command1 = new QPushButton(u"删目录"_s, Picture1);
    Command1->setObjectName(u"Command1"_s);
    // The hint is a placeholder: the first key replaces it, and an empty box is no note.
    Text1 = new QLineEdit(Picture1);
    Text1->setObjectName(u"Text1"_s);
    Text1->setPlaceholderText(LibraryNames::NotePlaceholder);

    Picture5 = new QLabel(m_client);
    Picture5->setObjectName(u"Picture5"_s);
    Picture5->setToolTip(u"单击调整宽度"_s);
    Picture5->setAutoFillBackground(true);
    QPalette sep = Picture5->palette();
    sep.setColor(QPalette::Window, QColor(200, 212, 228));
    Picture5->setPalette(sep);

    Picture3 = named(new QWidget(m_client), u"Picture3"_s);
    m_files = new FileListModel(this);
    m_files->setIconFolder(QCoreApplication::applicationDirPath());
    LV = new QTableView(Picture3);
    LV->setObjectName(u"LV"_s);
    LV->setModel(m_files);
    LV->viewport()->installEventFilter(this);
    LV->viewport()->setAcceptDrops(true);
    Image2 = new QLabel(Picture3);
    Image2->setObjectName(u"Image2"_s);
    Image2->setScaledContents(true);
    Image2->setPixmap(BuiltinPictures::welcome(QSize(800, 500)));

    connect(Command2, &QPushButton::clicked, this,
            [this] { SearchSharedFiles(SearchEntry::Button); });
    connect(LV, &QTableView::clicked, this,
            [this](const QModelIndex &index) { onGridRowClicked(index.row()); });
    // Qt emits clicked for the first click before it emits doubleClicked, so onGridRowClicked has
    // already run when onGridDoubleClick, which is given no index, starts.
    connect(LV, &QTableView::doubleClicked, this, [this] { onGridDoubleClick(); });
}

void Formwl::buildMenus()
{
    // The object name is more than a label: buildToolbar finds a1, a2 and a3 by it to copy their
    // captions, so a rename here must be made there too.
    auto item = [this](QMenu *menu, const QString &name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    QMenu *file = menuBar()->addMenu(u"文件"_s);
    file->setObjectName(u"mnuPopUp"_s);
    item(file, u"a1"_s, u"存储"_s);
    item(file, u"a2"_s, u"下载"_s);
    item(file, u"a3"_s, u"删除"_s);

    QMenu *manage = menuBar()->addMenu(u"管理"_s);
    manage->setObjectName(u"gl"_s);
    item(manage, u"dkd"_s, u"设置父目录"_s);
    item(manage, u"xkd"_s, u"设置子目录"_s);
    item(manage, u"sj"_s, u"升级"_s);
    QAction *em = item(manage, u"em"_s, u"反映问题或提出建议"_s);
    connect(em, &QAction::triggered, this, [this] { reportProblem(); });

    QAction *gy = menuBar()->addAction(u"关于"_s);
    gy->setObjectName(u"gy"_s);
    connect(gy, &QAction::triggered, this, [this] { showAbout(); });

    // Not in the menu bar: popped up over the grid.
    yjcd = new QMenu(u"右键菜单"_s, this);
    yjcd->setObjectName(u"yjcd"_s);
    item(yjcd, u"tq"_s, u"提取"_s);
    item(yjcd, u"xg"_s, u"修改"_s);
    item(yjcd, u"sc"_s, u"删除"_s);
}

void Formwl::buildToolbar()
{
    QStyle *style = QApplication::style();
    // A button that starts a menu command is told by the command's own text.
    struct Button
    {
        // Each row sets exactly one of menuCommand and ownTip; the other stays null.
        QStyle::StandardPixmap picture;
        const char16_t *menuCommand; // the action's object name, or null
        const char16_t *ownTip;
    };
    // Row order is the button numbering, since button n takes row n - 2. Button 4, for example,
    // takes buttons[2], the search entry, and button 8 takes buttons[6], the delete entry. A row
    // inserted in the middle would shift the numbers that toolbarClicked and load() rely on.
    const Button buttons[] = {
        {QStyle::SP_DialogSaveButton, u"a1", nullptr},            // 2 store
        {QStyle::SP_ArrowDown, u"a2", nullptr},                   // 3 download
        {QStyle::SP_FileDialogContentsView, nullptr, u"搜索共享资料"}, // 4 search
        {QStyle::SP_DriveNetIcon, nullptr, u"共享文件"},           // 5 share with everybody
        {QStyle::SP_FileLinkIcon, nullptr, u"与他人分享文件"},     // 6 share with a person
        {QStyle::SP_DirLinkIcon, nullptr, u"文件夹保险锁"},        // 7 folder lock
        {QStyle::SP_TrashIcon, u"a3", nullptr},                   // 8 delete
    };
    // The separator counts as button 1, which is why the loop starts at 2.
    QAction *separator = Toolbar1->addSeparator(); // button 1
    separator->setObjectName(u"Toolbar1_1"_s);
    for (int index = 2; index <= 8; ++index) {
        const Button &b = buttons[index - 2];
        QAction *button = Toolbar1->addAction(style->standardIcon(b.picture), QString());
        button->setObjectName(u"Toolbar1_"_s + QString::number(index));
        // findChild searches the window's whole object tree, so it reaches actions inside the
        // menus. If the name is not found, the tip falls back to ownTip, which is null for such a
        // row and gives an empty tip.
        const QAction *command =
            b.menuCommand ? findChild<QAction *>(QString::fromUtf16(b.menuCommand)) : nullptr;
        button->setToolTip(command ? command->text() : QString::fromUtf16(b.ownTip));
        // The index is captured by value, so each button keeps its own number after the loop ends.
        connect(button, &QAction::triggered, this, [this, index] { toolbarClicked(index); });
    }
}

// Fills what the constructor left empty. The two share buttons are found by the object names
// buildToolbar gave them, Toolbar1_5 and Toolbar1_6.
void Formwl::load()
{
    RegisterComponents();
    // Share buttons stay off for the whole run.
    for (int index : {5, 6})
        if (auto *a = Toolbar1->findChild<QAction *>(u"Toolbar1_"_s + QString::number(index)))
            a->setEnabled(false);
    WriteDesktopShortcut();
    loadAvatar();
    LoadFolderTree();
    setUpGrid();
    Image4->setPixmap(BuiltinPictures::promo(QSize(240, 118)));
    // A promotion that leads nowhere is not shown.
    Image4->setVisible(!m_settings.PromoDownloadUrl.isEmpty());
}

void Formwl::showAbout()
{
    if (!m_settings.SiteUrl.isEmpty()) {
        openUrl(m_settings.SiteUrl);
        return;
    }
    // No page to show: the program says itself what it is and which library it works on.
    QString library;
    // The data folder is named only when both conditions hold. An embedded library with another
    // driver is described by host and database name, and an empty host is shown as the local
    // machine.
    if (m_settings.embedded() && m_settings.Driver == DatabaseDriver::Sqlite) {
        library = u"资料库：本机数据文件夹 "_s + QDir::toNativeSeparators(m_settings.DataDir);
    } else {
        const QString host = m_settings.databaseHost();
        library = u"资料库：服务器 "_s + (host.isEmpty() ? u"本机"_s : host) + u"，数据库 "_s +
                  m_settings.DatabaseName;
    }
    m_prompter.message(u"vossfelArduneTuvello\n版本 "_s + ProgramVersion() +
                           u"\n"_s + library,
                       u"关于"_s, MessageButtons::Ok, MessageIcon::Information);
}

void Formwl::reportProblem()
{
    // Without an address a mailto link would open a mail with no recipient, so the user is told
    // which setting to fill in instead.
    if (m_settings.SupportMailAddress.isEmpty()) {
        m_prompter.message(u"没有设置接收问题和建议的邮件地址，请在配置文件中设置 SupportMailAddress。"_s,
                           m_settings.ApplicationTitle, MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    openUrl(u"mailto:"_s + m_settings.SupportMailAddress);
}

void Formwl::loadAvatar()
{
    const QString path = QDir(m_settings.ProgramDir).filePath(u"touxiang.gif"_s);
    QPixmap avatar;
    // A file that exists but cannot be decoded also ends in the default picture. Image3 scales its
    // contents, so the file's own size does not matter.
    if (QFileInfo::exists(path) && avatar.load(path))
        Image3->setPixmap(avatar);
    else
        Image3->setPixmap(BuiltinPictures::defaultAvatar(QSize(137, 88)));
}

void Formwl::setUpGrid()
{
    const int dpi = logicalDpiY();
    LV->setFont(songti(15));
    LV->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV->setSelectionMode(QAbstractItemView::SingleSelection);
    LV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV->setWordWrap(false);
    LV->verticalHeader()->hide();
    LV->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Sizes are given in twips, 1440 to the inch: at 96 dpi a row of 600 twips is 40 pixels high.
    // The Fixed mode set above keeps the user from dragging rows to another height.
    LV->verticalHeader()->setDefaultSectionSize(L::twipsToPixels(600, dpi));
    QHeaderView *header = LV->horizontalHeader();
    header->setFont(songti(15));
    header->setFixedHeight(L::twipsToPixels(700, dpi));
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setIconSize(QSize(24, 24));
    // A header ignores widths for columns it does not have, so the model must already be attached,
    // as buildControls does.
    for (int c = 0; c < FileListModel::ColumnCount; ++c)
        LV->setColumnWidth(c, L::twipsToPixels(4000, dpi));
    QPalette pal = LV->palette();
    // Without a colour group, setColor applies to all of them, so the selected row keeps its
    // colour when the window loses focus.
    pal.setColor(QPalette::Highlight, QColor(0, 84, 166));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    LV->setPalette(pal);
}

void Formwl::showGrid(bool grid)
{
    // Grid and welcome picture are switched together so that exactly one of them is shown.
    LV->setVisible(grid);
    Image2->setVisible(!grid);
}

void Formwl::place(QWidget *w, L::Control c)
{
    const TwipRect r = m_layout.rect(c);
    const int dpi = logicalDpiX();
    // setGeometry works in the parent's coordinates, so the rectangle of a nested control is
    // measured from its container: Text2 from Picture1, LV from Picture3.
    w->setGeometry(L::twipsToPixels(r.left, dpi), L::twipsToPixels(r.top, dpi),
                   L::twipsToPixels(r.width, dpi), L::twipsToPixels(r.height, dpi));
}

void Formwl::applyLayout()
{
    const int dpi = logicalDpiX();
    // The layout calculates in twips, so pixels are converted first: a client 960 pixels wide at
    // 96 dpi becomes 960 * 1440 / 96 = 14400 twips. place() converts back with the same horizontal
    // dpi for both axes.
    m_layout.resize(float(m_client->width()) * 1440.0f / float(dpi),
                    float(m_client->height()) * 1440.0f / float(dpi));
    // A control missing from this table is not moved or sized when the window changes.
    const std::pair<QWidget *, L::Control> controls[] = {
        {CoolBar1, L::CoolBar1},   {Picture2, L::Picture2}, {Toolbar1, L::Toolbar1},
        {Image1, L::Image1},       {Image4, L::Image4},     {StatusBar1, L::StatusBar1},
        {Picture1, L::Picture1},   {Image3, L::Image3},     {Text2, L::Text2},
        {Command2, L::Command2},   {TV, L::TV},             {Command3, L::Command3},
        {Command4, L::Command4},   {Command1, L::Command1}, {Text1, L::Text1},
        {Picture5, L::Picture5},   {Picture3, L::Picture3}, {LV, L::LV},
        {Image2, L::Image2}};
    for (const auto &[widget, control] : controls)
        place(widget, control);
}

bool Formwl::eventFilter(QObject *watched, QEvent *event)
{
    // Filters are installed while the controls are still being built.
    if (!LV || !TV)
        return QMainWindow::eventFilter(watched, event);
    // Drag events are offered first, and one that dragEvent handles stops here. Apart from the
    // tool tip, the branches below fall through to the base class, so the widget still receives
    // its event.
    if ((watched == TV->viewport() || watched == LV->viewport()) &&
        dragEvent(static_cast<QWidget *>(watched), event))
        return true;
    if (watched == m_client && event->type() == QEvent::Resize) {
        applyLayout();
    } else if (watched == Image3 && event->type() == QEvent::MouseMove) {
        Image3->setToolTip(u"共享升级"_s);
    } else if (watched == TV->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // There is no check of the button or the position: any release inside the tree counts, and
        // it is handled before the tree itself sees it.
        onTreeRelease();
    } else if (watched == LV->viewport() && event->type() == QEvent::ToolTip) {
        // A cell's tool tip is a name or a note: shown as it is, never as markup.
        const auto *help = static_cast<QHelpEvent *>(event);
        // Over empty space indexAt returns an invalid index, whose data is empty, so an earlier
        // tip is hidden.
        const QString tip = LV->indexAt(help->pos()).data(Qt::ToolTipRole).toString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), PlainText::toolTip(tip), LV->viewport());
        // Consuming the event keeps the view from showing its own tip, in which Qt could take the
        // text for markup.
        return true;
    } else if (watched == LV->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        // popup returns at once, unlike exec, so the filter can finish and pass the release on. It
        // needs screen coordinates, hence globalPosition.
        if (me->button() == Qt::RightButton)
            yjcd->popup(me->globalPosition().toPoint());
    }
    return QMainWindow::eventFilter(watched, event);
}

void Formwl::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program, with every other window. What runs
    // is stopped; the program waits for it a few seconds at most (TransferRunner).
    if (busy()) {
        // Set before the cancel request, so an operation that unwinds because of it already finds
        // the window marked as closing.
        m_closing = true;
        if (m_bar)
            emit m_bar->cancelRequested();
        // The operation is still on the stack: quitting ends its waits at once.
        QCoreApplication::quit();
    }
    // The loop below skips hidden windows; the viewer is closed here whether visible or not. The
    // QPointer reads null if it is already gone.
    if (m_viewer)
        m_viewer->close();
    // This window is left out because closing it again would re-enter its own close handling.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->close();
    event->accept();
}
