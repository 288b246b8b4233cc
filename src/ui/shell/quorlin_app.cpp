/*
 * Sets the two names that default-constructed QSettings objects use to find their store.
 */
#include "ui/shell/quorlin_app.h"

CQuorlinApp::CQuorlinApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Ostrevane"));
    setApplicationName(QStringLiteral("Quorlin"));
}
