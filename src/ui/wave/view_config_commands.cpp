// "Save Config File ..." and "Open Config File ...": the display list to and
// from a ".do" file, with the remembered directory "DoFilePath".
#include <QFile>

#include "tracelist/config_file.h"
#include "ui/common/app_settings.h"
#include "ui/common/status_line.h"
#include "ui/common/user_dialogs.h"
#include "ui/common/wait_cursor.h"
#include "ui/wave/quorlin_view.h"

namespace {

QString NotFoundReport(int netsNotFound, const QString& path)
{
    if (netsNotFound == 1)
        return QStringLiteral("1 net line of %1 names no net of the loaded design").arg(path);
    return QStringLiteral("%1 net lines of %2 name no net of the loaded design")
        .arg(netsNotFound)
        .arg(path);
}

}  // namespace

void CQuorlinView::OnSaveConfigFile()
{
    FileRequest request;
    request.title = "Save Config File";
    request.directory = QString::fromStdString(m_configDir);
    request.filters = QStringList{"Quorlin Do File (*.do)", "All Files (*)"};
    request.defaultSuffix = "do";
    const QString chosen = Dialogs().AskSaveFile(request);
    if (chosen.isEmpty())
        return;
    const std::string path = chosen.toStdString();
    m_configDir = DirectoryOf(path);
    // The file is written aside and moved over the old one only when
    // complete, so a failure leaves the previous file as it was.
    if (!WriteConfigFile(path, m_traces)) {
        Dialogs().ShowMessage(QStringLiteral("Can't open %1 for write").arg(chosen));
        return;
    }
    WriteDirectorySetting(kConfigDirKey, m_configDir);
}

void CQuorlinView::OnOpenConfigFile()
{
    FileRequest request;
    request.title = "Open Config File";
    request.directory = QString::fromStdString(m_configDir);
    request.filters = QStringList{"Quorlin Config Files (*.do)", "All Files (*)"};
    const QString path = Dialogs().AskOpenFile(request);
    if (path.isEmpty())
        return;
    m_configDir = DirectoryOf(path.toStdString());
    if (OpenConfigFile(path))
        WriteDirectorySetting(kConfigDirKey, m_configDir);
}

bool CQuorlinView::OpenConfigFile(const QString& path)
{
    return OpenConfigFile(QFile::encodeName(path).toStdString());
}

bool CQuorlinView::OpenConfigFile(const std::string& file)
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(file));
    ConfigReadResult result;
    {
        WaitCursor wait;
        result = ReadConfigFile(file, m_database, m_traces);
        if (result.opened) {
            LoadShownNets();
            Layout(kLayoutAll);
            PaintAll();
        }
    }
    if (!result.opened) {
        Dialogs().ShowMessage(QStringLiteral("Can't open %1 for read").arg(path));
        return false;
    }
    // Shown until the pointer names a row or another file is opened.
    if (m_statusLine) {
        const int missing = result.netsNotFound;
        m_statusLine->ShowMessage(missing > 0 ? NotFoundReport(missing, path) : QString());
    }
    return true;
}
