// Prompts answered by the operator through wx message and file dialogs.
#pragma once

#include "prompt.h"

class wxWindow;

namespace kvremote {

class WxPrompt : public Prompt {
public:
    explicit WxPrompt(wxWindow *parent) : parent_(parent) {}
    void message(const std::string &text, const std::string &title, Icon icon) override;
    bool askYesNo(const std::string &text, const std::string &title, Icon icon) override;
    std::string saveFileName(const std::string &title, const std::string &defaultName,
                             const std::string &wildcard) override;
    std::string openFileName(const std::string &title, const std::string &wildcard) override;

private:
    wxWindow *parent_;
};

}  // namespace kvremote
