// Loading a VCD file into the waveform view, printing, and command enabling.
#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "ui/common/app_settings.h"
#include "ui/shell/loading_dlg.h"
#include "ui/common/user_dialogs.h"
#include "ui/common/wait_cursor.h"
#include "tracelist/config_file.h"
#include "ui/wave/quorlin_view.h"

bool CQuorlinView::LoadVcdFile(const QString& path)
{
    // The load blocks the event loop: let the dialog appear before it starts.
    CLoadingDlg loading;
    if (window()->isVisible())
        loading.move(window()->geometry().center() - loading.rect().center());
    loading.show();
    g_pLoadingDlg = &loading;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const std::string file = path.toStdString();
    m_vcdDir = DirectoryOf(file);
    bool loaded = false;
    {
        WaitCursor wait;
        loaded = OpenVcdFile(file);
        window()->setWindowTitle(path + QStringLiteral(" - Quorlin"));
        WriteDirectorySetting(kVcdDirKey, m_vcdDir);
        g_pLoadingDlg = nullptr;
    }
    return loaded;
}

bool CQuorlinView::OpenVcdFile(const std::string& path)
{
    FreeNetPictures();
    m_traces.SelectAll();
    m_traces.CutSelected();
    m_traces.FreeClipboard();
    m_insertPoint = 0;
    // The emptied list must not leave its scroll range or rows on screen.
    MeasureContent(kLayoutAll);
    UpdateCommandState();

    const int result = m_database.LoadVcd(path);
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
    m_timeScrollPos = 0.0;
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
    QPrintDialog dialog(printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintPages(printer);
}

void CQuorlinView::OnFilePrintPreview()
{
    QPrintPreviewDialog preview(SharedPrinter(m_printer), this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PrintPages(printer); });
    preview.exec();
}

void CQuorlinView::OnFilePrintSetup()
{
    QPageSetupDialog dialog(SharedPrinter(m_printer), this);
    dialog.exec();
}

void CQuorlinView::UpdateCommandState()
{
    emit CommandEnablingChanged(m_traces.GetSelectedCount() > 0);
}
