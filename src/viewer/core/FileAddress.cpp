#include "viewer/core/FileAddress.h"

#include "store/FileNameCheck.h"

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
    if (!address.isValid())
        return Failure{u"无法为文件“%1”生成地址"_s.arg(fileName), 0};
    return address;
}

} // namespace FileAddress
