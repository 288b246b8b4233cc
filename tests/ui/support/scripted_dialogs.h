#pragma once
// A UserDialogs for tests: answers come from queues filled by the test (an
// empty queue means the user cancelled), and everything shown is recorded.
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "ui/common/user_dialogs.h"

class ScriptedDialogs final : public UserDialogs {
public:
    QString AskOpenFile(const FileRequest& request) override
    {
        openRequests.push_back(request);
        return Take(openAnswers);
    }
    QString AskSaveFile(const FileRequest& request) override
    {
        saveRequests.push_back(request);
        return Take(saveAnswers);
    }
    void ShowMessage(const QString& text) override
    {
        messages.push_back(text);
        messagesOverProgress.push_back(progressShown);
    }
    std::optional<QString> AskComment() override
    {
        ++commentPrompts;
        if (commentAnswers.empty())
            return std::nullopt;
        const bool accepted = commentAnswers.front().has_value();
        const QString text = commentAnswers.front().value_or(QString());
        commentAnswers.pop_front();
        return accepted ? std::optional<QString>(text) : std::nullopt;
    }
    void ShowHelp(const QString& helpText) override { helpTexts.push_back(helpText); }
    void ShowAbout() override { ++aboutShown; }
    bool AskPrint(QPrinter&) override
    {
        ++printPrompts;
        return false;
    }
    void ShowPrintPreview(QPrinter&, const std::function<void(QPrinter*)>&) override { ++previewsShown; }
    void AskPageSetup(QPrinter&) override { ++pageSetupPrompts; }
    // A display that records what it is asked to draw while it is shown.
    std::unique_ptr<LoadProgress> ShowLoadProgress(QWidget&) override
    {
        return std::make_unique<RecordedProgress>(*this);
    }

    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<std::optional<QString>> commentAnswers;  // nullopt: Cancel

    std::vector<FileRequest> openRequests;
    std::vector<FileRequest> saveRequests;
    std::vector<QString> messages;
    std::vector<bool> messagesOverProgress;  // for each message: a loading display was still shown
    std::vector<QString> helpTexts;
    int commentPrompts = 0;
    int aboutShown = 0;
    int printPrompts = 0;
    int previewsShown = 0;
    int pageSetupPrompts = 0;
    bool progressShown = false;      // a loading display exists now
    std::vector<int> progressDrawn;  // every percentage it drew

private:
    class RecordedProgress final : public LoadProgress {
    public:
        explicit RecordedProgress(ScriptedDialogs& owner) : m_owner(owner) { m_owner.progressShown = true; }
        ~RecordedProgress() override { m_owner.progressShown = false; }
        int DrawProgress(int percent) override
        {
            m_owner.progressDrawn.push_back(percent);
            return 0;
        }

    private:
        ScriptedDialogs& m_owner;
    };

    static QString Take(std::deque<QString>& answers)
    {
        if (answers.empty())
            return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
