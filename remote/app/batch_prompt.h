// Prompts for unattended runs (--batch): each question is printed to standard
// output as one line "<kind>|<title>|<text with \n escaped>", and answered
// from the lists given on the command line (No and cancel when they run out).
#pragma once

#include "prompt.h"

#include <deque>
#include <string>

namespace kvremote {

class BatchPrompt : public Prompt {
public:
    BatchPrompt(std::deque<bool> answers, std::deque<std::string> files)
        : answers_(std::move(answers)), files_(std::move(files)) {}
    void message(const std::string &text, const std::string &title, Icon icon) override;
    bool askYesNo(const std::string &text, const std::string &title, Icon icon) override;
    std::string saveFileName(const std::string &title, const std::string &defaultName,
                             const std::string &wildcard) override;
    std::string openFileName(const std::string &title, const std::string &wildcard) override;

private:
    std::string nextFile();
    std::deque<bool> answers_;
    std::deque<std::string> files_;
};

}  // namespace kvremote
