#pragma once
// The web address of a stored file: the upload base followed by the name as one path segment.

#include "base/Outcome.h"

#include <QString>
#include <QUrl>

namespace FileAddress {

// uploadBaseUrl is taken as written (it ends in the upload folder's slash); the name is
// percent-encoded whole, so a space, '#', '?', '%' or a Chinese character stays part of
// the name. A name that is not one plain name, one the address would not give back
// whole, or a base that is no URL, is refused.
Outcome<QUrl> of(const QString &uploadBaseUrl, const QString &fileName);

} // namespace FileAddress
