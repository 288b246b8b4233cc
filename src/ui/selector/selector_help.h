#pragma once
// The text of the selector's "General Help ..." command.
#include <QString>

QString SelectorHelpText();
