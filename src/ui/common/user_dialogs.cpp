/*
 * Keeps one process-wide pointer to the dialogs in use; installers save and restore it like a
 * stack, so they must end in reverse order of creation.
 */
#include "ui/common/user_dialogs.h"

#include <cstdio>

namespace {

UserDialogs* g_installed = nullptr;

}  // namespace

void ConsoleDialogs::ShowMessage(const QString& text)
{
    std::fprintf(stderr, "quorlin: %s\n", qPrintable(text));
}

UserDialogs& Dialogs()
{
    static ConsoleDialogs console;
    return g_installed ? *g_installed : console;
}

DialogsInstaller::DialogsInstaller(UserDialogs& dialogs) : m_previous(g_installed)
{
    g_installed = &dialogs;
}

DialogsInstaller::~DialogsInstaller()
{
    g_installed = m_previous;
}
