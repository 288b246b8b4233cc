#pragma once
// Qt warns on every start of a machine without a session's runtime folder
// ("XDG_RUNTIME_DIR not set") and, on some platforms, when a window is first
// shown ("propagateSizeHints()"). Neither tells the user anything they can act
// on, so the program drops exactly these two and passes every other message on.
#include <QString>
#include <QtGlobal>

bool IsStartupNoise(QtMsgType type, const QString& message);

// Installs a message handler that drops the noise and hands everything else to
// the handler that was in place before.
void DropStartupNoise();
