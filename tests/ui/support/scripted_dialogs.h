#pragma once
// A UserDialogs for tests: answers come from queues filled by the test (an
// empty queue means the user cancelled), and everything shown is recorded.
#include <QString>
#include <deque>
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
    void ShowMessage(const QString& text) override { messages.push_back(text); }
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

    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<std::optional<QString>> commentAnswers;  // nullopt: Cancel

    std::vector<FileRequest> openRequests;
    std::vector<FileRequest> saveRequests;
    std::vector<QString> messages;
    std::vector<QString> helpTexts;
    int commentPrompts = 0;
    int aboutShown = 0;

private:
    static QString Take(std::deque<QString>& answers)
    {
        if (answers.empty())
            return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
