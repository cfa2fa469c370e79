// A scripted camera behind the camctl function table, with call counters, and
// scripted answers for the operator prompts and the main-window shell.
#pragma once

#include "camctl_api.h"
#include "prompt.h"
#include "shell.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace kvtest {

struct FakeCamera {
    int openCode = 0;
    std::map<std::string, CameraValue> props;  // names as the camera spells them
    std::vector<std::string> propOrder;         // enumeration order
    std::vector<uint8_t> eeprom = std::vector<uint8_t>(2048, 0xFF);
    WOI woi{0, 0, 1024, 1024};
    std::vector<std::pair<int, int>> masks = std::vector<std::pair<int, int>>(16, {0, 0});
    int failWriteAt = -1;  // address whose write fails with -1018
    int failReadAt = -1;   // address whose read fails with -1018
    int failMaskRead = -1; // window mask whose read fails with -1018
    int openComCode = 7;   // what opening the port alone gives
    int resetCode = 0;     // what a reset gives
    float readoutDelay = 0.002f;

    // Calls seen.
    int opens = 0, closes = 0, resets = 0, maskReads = 0, maskWrites = 0, eepromWrites = 0, rawOpens = 0;
    std::vector<int> writeEnables;
    std::vector<std::pair<std::string, int>> propSets;
    std::vector<WOI> readoutQueries;

    void setInt(const std::string &name, int v, int type = CV_INT16);
    void remove(const std::string &name);
};

// The fake that the table below talks to; reset before each test.
FakeCamera &fake();
void resetFake();
const kvremote::CamctlApi &fakeApi();
// True for a handle from the raw open: it has no header, so header
// properties fail with -892.
bool isRawHandle(void *handle);

// Answers prompts from a script and records what was asked.
class ScriptedPrompt : public kvremote::Prompt {
public:
    struct Shown {
        std::string kind, text, title;
        kvremote::Icon icon;
    };
    std::vector<Shown> shown;
    std::deque<bool> answers;        // Yes/No answers in order; "No" when empty
    std::deque<std::string> files;   // file names in order; cancel when empty
    std::vector<std::string> defaultNames;

    void message(const std::string &text, const std::string &title, kvremote::Icon icon) override;
    bool askYesNo(const std::string &text, const std::string &title, kvremote::Icon icon) override;
    std::string saveFileName(const std::string &title, const std::string &defaultName,
                             const std::string &wildcard) override;
    std::string openFileName(const std::string &title, const std::string &wildcard) override;

    std::vector<std::string> titles() const;
};

class RecordingShell : public kvremote::Shell {
public:
    std::vector<std::string> statuses, help, progressTitles;
    std::vector<int> progress;
    int busyDepth = 0, progressOpen = 0;
    int cancelAt = -1;  // percent at which the operator stops

    void setStatus(const std::string &text) override { statuses.push_back(text); }
    void setBusy(bool busy) override { busyDepth += busy ? 1 : -1; }
    void showHelp(const std::string &section) override { help.push_back(section); }
    void beginProgress(const std::string &title, const std::string &text, bool, bool) override {
        progressTitles.push_back(title + " / " + text);
        ++progressOpen;
    }
    int updateProgress(int percent) override {
        progress.push_back(percent);
        return cancelAt >= 0 && percent >= cancelAt;
    }
    void endProgress() override { --progressOpen; }
};

}  // namespace kvtest
