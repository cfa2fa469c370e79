// Modal questions to the operator: message boxes, Yes/No questions and file
// dialogs. The program answers them with wx dialogs; tests answer from a script.
#pragma once

#include <string>

namespace kvremote {

enum class Icon { Information, Error, Warning, Question };

class Prompt {
public:
    virtual ~Prompt() = default;
    // A message with an OK button.
    virtual void message(const std::string &text, const std::string &title, Icon icon) = 0;
    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const std::string &text, const std::string &title, Icon icon) = 0;
    // A file to write / to read; empty when the operator cancelled.
    virtual std::string saveFileName(const std::string &title, const std::string &defaultName,
                                     const std::string &wildcard) = 0;
    virtual std::string openFileName(const std::string &title, const std::string &wildcard) = 0;
};

}  // namespace kvremote
