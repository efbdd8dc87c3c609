/*
 * Converts text to the bytes of a named code page through iconv, going by way of UTF-8. A small
 * owner class closes the iconv descriptor on every path out. encode() first has the name checked
 * by isKnown(), which opens and closes a descriptor just for the test, then opens its own for the
 * conversion.
 */
#include "store/CodePage.h"

#include <cerrno>
#include <iconv.h>

namespace {
class Iconv
{
public:
    explicit Iconv(const QString &codePage)
        : m_handle(iconv_open(codePage.toLatin1().constData(), "UTF-8"))
    {
    }
    ~Iconv()
    {
        if (valid())
            iconv_close(m_handle);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // iconv_open reports failure as -1 cast to iconv_t, not as null; that value must not reach
    // iconv_close.
    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_handle; }

private:
    iconv_t m_handle;
};
} // namespace

namespace CodePage {

bool isKnown(const QString &codePage)
{
    // A name with blanks or slashes would ask iconv for transliteration options.
    for (const QChar c : codePage)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            return false;
    return !codePage.isEmpty() && Iconv(codePage).valid();
}

std::optional<QByteArray> encode(const QString &text, const QString &codePage)
{
    if (!isKnown(codePage))
        return std::nullopt;
    Iconv converter(codePage);
    QByteArray in = text.toUtf8();
    // Four bytes a character is GB18030's longest; a few more cover any shift sequence.
    QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    if (iconv(converter.get(), &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
        return std::nullopt;
    // A null input makes iconv write the closing shift sequence a stateful code page may need.
    if (iconv(converter.get(), nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
        return std::nullopt;
    // outLeft counts the unused bytes: "ab" in GBK gets 2 * 4 + 16 = 24, leaves 22 and is cut to
    // 2.
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

} // namespace CodePage
