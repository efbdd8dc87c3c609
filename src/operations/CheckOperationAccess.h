#pragma once
// The access-code prompt asked before an operation that changes the library.

#include <QString>

class Prompter;

// Asks for the code (masked) and compares it exactly: case-sensitive, untrimmed;
// Cancel never matches. A mismatch is told and refused. An empty required code
// (the embedded default has none) asks nothing and grants.
bool CheckOperationAccess(Prompter &prompter, const QString &applicationTitle,
                          const QString &requiredCode);
