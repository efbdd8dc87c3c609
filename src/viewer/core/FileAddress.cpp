#include "viewer/core/FileAddress.h"

#include "store/FileNameCheck.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace FileAddress {

Outcome<QUrl> of(const QString &uploadBaseUrl, const QString &fileName)
{
    if (const Status name = FileNameCheck::plainName(fileName); !name)
        return name.failure();
    const QUrl base(uploadBaseUrl, QUrl::TolerantMode);
    if (!base.isValid() || base.scheme().isEmpty() || base.hasQuery() || base.hasFragment())
        return Failure{u"文件地址的前缀“%1”不是有效的网址"_s.arg(uploadBaseUrl), 0};
    const QByteArray encoded = base.toEncoded() + QUrl::toPercentEncoding(fileName);
    const QUrl address = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    // The viewer asks for the name the address decodes to: an address that does not give
    // this name back (an older row named with U+FFFE, say) would ask for another file.
    if (!address.isValid() || address.fileName(QUrl::FullyDecoded) != fileName ||
        (address.isLocalFile() && QFileInfo(address.toLocalFile()).fileName() != fileName))
        return Failure{u"无法为文件“%1”生成地址"_s.arg(fileName), 0};
    return address;
}

} // namespace FileAddress
