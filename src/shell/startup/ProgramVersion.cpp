/*
 * Returns the version text the build supplies as a string literal.
 */
#include "shell/startup/ProgramVersion.h"

QString ProgramVersion()
{
    return QStringLiteral(VAT_PROGRAM_VERSION);
}
