#pragma once
// The program's three help texts, kept together: the wave view's and the
// selector's "General Help ..." (before the help dialog's line-feed
// conversion) and the command-line usage.
#include <QString>

QString GeneralHelpText();
QString SelectorHelpText();
QString UsageText();
