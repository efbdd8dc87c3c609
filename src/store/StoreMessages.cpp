#include "store/StoreMessages.h"

using namespace Qt::StringLiterals;

namespace StoreMessages {

QString emptyName()
{
    return u"文件名不能为空！"_s;
}

QString nameWithSeparator(const QString &name)
{
    return u"文件名“%1”中含有路径分隔符（/ 或 \\），请换一个文件名！"_s.arg(name);
}

// Takes no name, so a line break in it cannot split the message.
QString nameWithControl()
{
    return u"文件名中含有控制字符或换行符，请换一个文件名！"_s;
}

QString dotName()
{
    return u"文件名不能是“.”或“..”，请换一个文件名！"_s;
}

QString nameNotUnicode()
{
    return u"文件名中含有无法识别的字符（不是有效的 Unicode 文字），请换一个文件名！"_s;
}

QString nameWithNoncharacter()
{
    return u"文件名中含有不代表任何文字的编码（如 U+FFFE、U+FFFF），请换一个文件名！"_s;
}

QString nameWithReserved(const QString &name)
{
    return u"文件名“%1”中含有 Windows 电脑不能保存的字符（< > : \" | ? *），请换一个文件名！"_s.arg(
        name);
}

// Serves for a trailing space as well as a trailing dot.
QString nameWithTrailingDot(const QString &name)
{
    return u"文件名“%1”以“.”或空格结尾，Windows 电脑不能保存，请换一个文件名！"_s.arg(name);
}

// The adjacent literals join into one before arg() runs, so %1 is filled in the whole text.
QString deviceName(const QString &name)
{
    return u"文件名“%1”是 Windows 的设备名（CON、PRN、AUX、NUL、COM1、LPT1 等），"
           "不能用作文件名，请换一个文件名！"_s.arg(name);
}

QString notFound(const QString &name)
{
    return u"文件库中没有文件“%1”！"_s.arg(name);
}

QString alreadyExists(const QString &name)
{
    return u"文件库中已有文件“%1”，请换一个文件名！"_s.arg(name);
}

QString cannotTell(const QString &name)
{
    return u"无法确定文件库中是否已有文件“%1”，请稍后再试！"_s.arg(name);
}

QString badSettings()
{
    return u"文件服务器的地址或端口设置无效，请检查设置！"_s;
}

QString storeFolderUnavailable(const QString &folder)
{
    return u"存储文件夹“%1”不存在或无法访问！"_s.arg(folder);
}

QString connectFailed(const QString &server)
{
    return u"无法连接文件服务器 %1，请检查服务器地址和网络！"_s.arg(server);
}

QString serverTurnedAway(const QString &server)
{
    return u"文件服务器 %1 暂时不接受连接（连接数可能已满），请稍后再试！"_s.arg(server);
}

QString dataConnectFailed()
{
    return u"无法与文件服务器建立数据连接，请检查防火墙，或改用被动模式！"_s;
}

QString loginRefused()
{
    return u"文件服务器拒绝登录，请检查 FTP 用户名和密码！"_s;
}

QString timedOut()
{
    return u"文件服务器长时间没有响应，操作已停止，请稍后再试！"_s;
}

QString connectionLost()
{
    return u"与文件服务器的连接中断，文件没有传送完整！"_s;
}

QString tlsFailed()
{
    return u"无法与文件服务器建立加密连接，请检查配置文件中的 FtpTls 和 FtpCaFile！"_s;
}

// Says that the password was not sent, so it fits only a failure before login.
QString tlsNotOffered()
{
    return u"文件服务器不提供加密连接，而设置要求加密（FtpTls=required），密码没有发出。"
           u"请在服务器上启用 TLS，或修改配置文件中的 FtpTls！"_s;
}

QString certificateUnverified()
{
    return u"文件服务器的证书无法验证（例如学校自己签发的证书），连接已停止。"
           u"请在配置文件中用 FtpCaFile 指定这个证书或签发它的证书（PEM 文件）；"
           u"不需要加密时，也可以把 FtpTls 设为 off。"_s;
}

QString caFileUnusable()
{
    return u"配置文件中 FtpCaFile 指定的证书文件不存在或无法读取，请检查 FtpCaFile！"_s;
}

// Both values go in by one arg() call, which does not look into what it inserted: a file named
// "a%2.doc" keeps its %2. Two chained calls would put the encoding there.
QString notInNameEncoding(const QString &name, const QString &encoding)
{
    return u"文件名“%1”中有文件服务器的编码（%2）无法表示的字符，请换一个文件名！"_s.arg(name,
                                                                                      encoding);
}

QString storeFull()
{
    return u"文件库空间不足（磁盘已满或超出配额），文件没有存储！"_s;
}

QString refused(const QString &name)
{
    return u"文件库拒绝了对文件“%1”的操作！"_s.arg(name);
}

QString localReadFailed(const QString &path)
{
    return u"无法读取本地文件“%1”！"_s.arg(path);
}

// Promises that the existing file is unchanged, so a caller must write to a temporary first, as
// LocalFileStore::get() does.
QString localWriteFailed(const QString &path)
{
    return u"无法写入本地文件“%1”（磁盘已满或没有写入权限），原有文件未改动！"_s.arg(path);
}

QString cancelled()
{
    return u"传输已取消！"_s;
}

// The code appears in decimal: 7 reads as 错误代码 7.
QString other(int code)
{
    return u"文件操作失败（错误代码 %1），请稍后再试！"_s.arg(code);
}

} // namespace StoreMessages
