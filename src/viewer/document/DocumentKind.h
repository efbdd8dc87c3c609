#pragma once
// What the office kit makes of a document by its name: whether it can open it, and
// the filter that writes it back in its own format.

#include <QString>

namespace DocumentKind {

// False for the kinds the kit cannot open (a ".mbd" file).
bool kitOpens(const QString &fileName);
// The kit's export format for the name's extension ("doc", "xlsx", ...); empty when
// the kit should judge by the extension itself.
QString saveFormat(const QString &fileName);

} // namespace DocumentKind
