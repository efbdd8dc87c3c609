#include "base/CodePage.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QStringDecoder>

#include <cerrno>
#include <memory>

#include <iconv.h>

using namespace Qt::StringLiterals;

namespace {
class Iconv
{
public:
    Iconv(const QString &to, const QString &from)
        : m_handle(iconv_open(to.toLatin1().constData(), from.toLatin1().constData()))
    {
    }
    ~Iconv()
    {
        if (valid())
            iconv_close(m_handle);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // The whole input converted, shift state closed; nothing at the first byte or character
    // the other side has no place for.
    std::optional<QByteArray> convert(QByteArray in)
    {
        QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
        char *inPtr = in.data();
        size_t inLeft = size_t(in.size());
        qsizetype done = 0;
        for (bool flushing = false;;) {
            char *outPtr = out.data() + done;
            size_t outLeft = size_t(out.size() - done);
            const size_t result = flushing ? iconv(m_handle, nullptr, nullptr, &outPtr, &outLeft)
                                           : iconv(m_handle, &inPtr, &inLeft, &outPtr, &outLeft);
            done = out.size() - qsizetype(outLeft);
            if (result != size_t(-1)) {
                if (flushing)
                    break;
                flushing = true;
            } else if (errno == E2BIG) {
                out.resize(out.size() * 2);
            } else {
                return std::nullopt;
            }
        }
        out.truncate(done);
        return out;
    }

private:
    iconv_t m_handle;
};

const QString Utf8 = u"UTF-8"_s;

std::optional<QByteArray> convert(const QByteArray &in, const QString &to, const QString &from)
{
    Iconv converter(to, from);
    if (!converter.valid())
        return std::nullopt;
    return converter.convert(in);
}

// Bytes in a code page already known to iconv, as text.
std::optional<QString> decodeKnown(const QByteArray &bytes, const QString &codePage)
{
    const std::optional<QByteArray> utf8 = convert(bytes, Utf8, codePage);
    if (!utf8)
        return std::nullopt;
    // A byte-order mark at the start is part of the text.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(*utf8);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool asciiCompatible(const QString &codePage)
{
    QString ascii;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        ascii += QChar(c);
    const std::optional<QByteArray> bytes = convert(ascii.toUtf8(), codePage, Utf8);
    return bytes && *bytes == ascii.toLatin1() && decodeKnown(*bytes, codePage) == ascii;
}

} // namespace

namespace CodePage {

bool isKnown(const QString &codePage)
{
    // A name with blanks or slashes would ask iconv for transliteration options.
    for (const QChar c : codePage)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            return false;
    return !codePage.isEmpty() && Iconv(codePage, Utf8).valid() && Iconv(Utf8, codePage).valid();
}

bool servesNames(const QString &codePage)
{
    // The C library's code pages stay what they are while the program runs. A converter of
    // each page that serves stays open too, so that its module is not loaded from disk and
    // dropped again at every name.
    static QMutex lock;
    static QHash<QString, bool> known;
    static QList<std::shared_ptr<Iconv>> loaded;
    const QMutexLocker locked(&lock);
    const auto found = known.constFind(codePage);
    if (found != known.constEnd())
        return *found;
    const bool serves = isKnown(codePage) && asciiCompatible(codePage);
    known.insert(codePage, serves);
    if (serves)
        loaded << std::make_shared<Iconv>(codePage, Utf8) << std::make_shared<Iconv>(Utf8, codePage);
    return serves;
}

std::optional<QByteArray> encode(const QString &text, const QString &codePage)
{
    // A lone surrogate has no character to encode (toUtf8 would make it '?').
    if (!text.isValidUtf16() || !servesNames(codePage))
        return std::nullopt;
    const std::optional<QByteArray> bytes = convert(text.toUtf8(), codePage, Utf8);
    if (!bytes)
        return std::nullopt;
    // The server reads the name back in its code page: it must find this name, and no
    // control byte the name does not hold (it has none) may reach the command.
    for (const char byte : *bytes)
        if (uchar(byte) < 0x20 || byte == 0x7F)
            return std::nullopt;
    if (decodeKnown(*bytes, codePage) != text)
        return std::nullopt;
    return bytes;
}

std::optional<QString> decode(const QByteArray &bytes, const QString &codePage)
{
    if (!isKnown(codePage))
        return std::nullopt;
    return decodeKnown(bytes, codePage);
}

QString settingRefused(const QString &codePage)
{
    return u"配置文件中 FtpNameEncoding 的值“%1”不是可用的编码（例如 GB18030、GBK、BIG5），"
           u"请检查 FtpNameEncoding！"_s.arg(codePage);
}

} // namespace CodePage
