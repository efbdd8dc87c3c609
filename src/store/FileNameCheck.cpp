#include "store/FileNameCheck.h"

#include "store/StoreError.h"
#include "store/StoreMessages.h"

Status FileNameCheck::plainName(const QString &name)
{
    if (name.isEmpty())
        return storeFailure(StoreError::InvalidName, StoreMessages::emptyName());
    // Control characters first: the separator message quotes the name, so it must be clean.
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return storeFailure(StoreError::InvalidName, StoreMessages::nameWithControl());
    }
    if (name.contains(u'/') || name.contains(u'\\'))
        return storeFailure(StoreError::InvalidName, StoreMessages::nameWithSeparator(name));
    // With no separator left, ".." can only be the whole name.
    if (name == u"." || name == u"..")
        return storeFailure(StoreError::InvalidName, StoreMessages::dotName());
    return {};
}
