/*
 * Builds the shared context from the caller's objects; the command helpers then bind to it through
 * their member initialisers.
 */
#include "operations/LibraryOperations.h"

LibraryOperations::LibraryOperations(const Settings &settings, LibraryConnection &connection,
                                     FileStore &store, Prompter &prompter, Clock &clock,
                                     MainWindowPort &window)
    : m_context(settings, connection, store, prompter, clock, window)
{
}
