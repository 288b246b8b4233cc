// Loading a VCD file into the waveform view, printing, and command enabling.
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <filesystem>

#include "tracelist/config_file.h"
#include "ui/common/app_settings.h"
#include "ui/common/recent_files.h"
#include "ui/common/user_dialogs.h"
#include "ui/common/wait_cursor.h"
#include "ui/wave/quorlin_view.h"

bool CQuorlinView::LoadVcdFile(const QString& path)
{
    return LoadVcdFile(QFile::encodeName(path).toStdString());
}

bool CQuorlinView::LoadVcdFile(const std::string& file)
{
    m_loadDisplay = Dialogs().ShowLoadProgress(*window());
    m_loadProgress = m_loadDisplay.get();

    m_vcdDir = DirectoryOf(file);
    bool loaded = false;
    {
        WaitCursor wait;
        loaded = OpenVcdFile(file);
        const QString shown = QFile::decodeName(QByteArray::fromStdString(file));
        window()->setWindowTitle(shown + QStringLiteral(" - Quorlin"));
        WriteDirectorySetting(kVcdDirKey, m_vcdDir);
        if (loaded)
            WritePathsSetting(kRecentFilesKey, WithRecentFile(ReadPathsSetting(kRecentFilesKey),
                                                              std::filesystem::absolute(file).lexically_normal()));
    }
    return loaded;
}

bool CQuorlinView::OpenVcdFile(const std::string& path)
{
    m_traces.SelectAll();
    m_traces.CutSelected();
    m_traces.FreeClipboard();
    m_insertPoint = 0;
    // The emptied list must not leave its scroll range or rows on screen.
    MeasureContent(kLayoutAll);
    UpdateCommandState();

    m_dumpPath = path;
    const int result = m_database.LoadVcd(path);
    // The loading display goes before anything else is shown, a failure's message included.
    m_loadProgress = nullptr;
    m_loadDisplay.reset();
    // The selector's chosen list holds node indices of the file just replaced.
    DiscardSelector();
    if (result < 0) {
        Dialogs().ShowMessage(QStringLiteral("Can't parse %1 correctly\n%2")
                                  .arg(QString::fromStdString(path),
                                       QString::fromStdString(m_database.message)));
        PaintAll();
        return false;
    }
    m_zoom = 1.0f;
    m_timeScroll.pos = 0.0;
    UpdateTimeScroll();
    PaintAll();
    return true;
}

void CQuorlinView::PrintPages(QPrinter* printer)
{
    // The view prints nothing: beginning and ending a painter gives one blank page.
    QPainter painter(printer);
}

static QPrinter* SharedPrinter(std::unique_ptr<QPrinter>& printer)
{
    if (!printer)
        printer = std::make_unique<QPrinter>();
    return printer.get();
}

void CQuorlinView::OnFilePrint()
{
    QPrinter* printer = SharedPrinter(m_printer);
    if (Dialogs().AskPrint(*printer))
        PrintPages(printer);
}

void CQuorlinView::OnFilePrintPreview()
{
    Dialogs().ShowPrintPreview(*SharedPrinter(m_printer), [this](QPrinter* printer) { PrintPages(printer); });
}

void CQuorlinView::OnFilePrintSetup()
{
    Dialogs().AskPageSetup(*SharedPrinter(m_printer));
}

void CQuorlinView::UpdateCommandState()
{
    emit CommandEnablingChanged(m_traces.GetSelectedCount() > 0);
}
