#pragma once
// The program's version, as its build names it.

#include <QString>

QString ProgramVersion();
