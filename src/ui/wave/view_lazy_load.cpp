// Reading the changes of the nets in the display list that a dump read on
// demand (an FST file) has not delivered yet. A short read shows nothing; a
// long one brings up the loading display with its progress.
#include <QElapsedTimer>
#include <memory>

#include "ui/common/load_progress.h"
#include "ui/common/user_dialogs.h"
#include "ui/wave/quorlin_view.h"

namespace {

// Shows the loading display only once the read has taken this long.
class ProgressAfterAWhile final : public LoadProgress {
public:
    explicit ProgressAfterAWhile(QWidget& window) : m_window(window) { m_clock.start(); }

    int DrawProgress(int percent) override
    {
        if (!m_asked) {
            if (m_clock.elapsed() < kQuietMilliseconds)
                return 0;
            m_asked = true;
            m_shown = Dialogs().ShowLoadProgress(m_window);
        }
        // Without a user (a screenshot run) there is no display.
        return m_shown ? m_shown->DrawProgress(percent) : 0;
    }

private:
    static constexpr qint64 kQuietMilliseconds = 300;
    QWidget& m_window;
    QElapsedTimer m_clock;
    bool m_asked = false;
    std::unique_ptr<LoadProgress> m_shown;
};

}  // namespace

bool CQuorlinView::LoadShownNets()
{
    if (m_database.changeSource == nullptr)
        return true;
    std::vector<int> nodes;
    for (int i = 0; i < m_traces.GetCount(); ++i) {
        if (m_traces.GetKind(i) == TraceKind::Net)
            nodes.push_back(m_traces.GetNode(i));
    }

    ProgressAfterAWhile progress(*window());
    LoadProgress* const outer = m_loadProgress;
    m_loadProgress = &progress;
    const int result = m_database.LoadChanges(nodes);
    m_loadProgress = outer;

    if (result != 0) {
        Dialogs().ShowMessage(QStringLiteral("Can't parse %1 correctly\n%2")
                                  .arg(QString::fromStdString(m_dumpPath), QString::fromStdString(m_database.message)));
        return false;
    }
    return true;
}
