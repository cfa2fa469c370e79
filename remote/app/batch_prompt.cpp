/*
 * Implements the batch prompt. Every call prints one line. Questions take the next queued answer,
 * and file dialogs take the next queued name, each used once and in order.
 */
#include "batch_prompt.h"

#include <cstdio>

namespace kvremote {

namespace {
void print(const char *kind, const std::string &title, const std::string &text) {
    std::string escaped;
    // Newlines in the text become the two characters backslash and n, so each prompt stays on one
    // output line; the title is printed as it is.
    for (char c : text) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::printf("%s|%s|%s\n", kind, title.c_str(), escaped.c_str());
    // Flushed after each line so a process reading the output sees every prompt as soon as it is
    // made.
    std::fflush(stdout);
}
}  // namespace

void BatchPrompt::message(const std::string &text, const std::string &title, Icon) { print("message", title, text); }

bool BatchPrompt::askYesNo(const std::string &text, const std::string &title, Icon) {
    print("question", title, text);
    if (answers_.empty()) return false;
    bool a = answers_.front();
    answers_.pop_front();
    return a;
}

std::string BatchPrompt::nextFile() {
    // Once the list is used up, the empty name stands for a cancelled dialog.
    if (files_.empty()) return {};
    std::string f = files_.front();
    files_.pop_front();
    return f;
}

std::string BatchPrompt::saveFileName(const std::string &title, const std::string &defaultName,
                                      const std::string &) {
    print("save", title, defaultName);
    return nextFile();
}

std::string BatchPrompt::openFileName(const std::string &title, const std::string &) {
    print("open", title, "");
    return nextFile();
}

}  // namespace kvremote
