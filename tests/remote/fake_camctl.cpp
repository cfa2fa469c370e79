/*
 * Implements the scripted camera as free functions over one global FakeCamera and hands them out
 * through a static CamctlApi table, so the code under test calls them just as it would call the
 * real library. Property calls look names up case-insensitively in the fake's map, and enumeration
 * walks propOrder with a shared cursor. EEPROM and window-mask calls index fixed arrays and can be
 * told to fail at one chosen index. Each call bumps a counter or appends to a log for the test to
 * check. Because all of this state is global, resetFake has to run before each test.
 * ScriptedPrompt pops scripted answers and file names in order and records every prompt shown.
 */
#include "fake_camctl.h"

#include <strings.h>

namespace kvtest {

namespace {

// All fake state lives here; fake() returns this object and resetFake replaces it wholesale.
FakeCamera g_fake;
// Only the addresses of these two ints matter: they tell a normal handle from a raw one.
int g_handleTag;
int g_rawTag;
// The enumeration cursor shared by getFirstProperty and getNextProperty, so only one enumeration
// can run at a time.
size_t g_iter;

// This is a linear scan that ignores case, so callers may spell a name in any case; if two keys
// differ only in case, the first in map order wins.
CameraValue *lookup(const char *name) {
    for (auto &[k, v] : g_fake.props)
        if (strcasecmp(k.c_str(), name) == 0) return &v;
    return nullptr;
}

// A handle is stored only when openCode is non-negative; the scripted code itself is returned
// either way.
int openCamera(const char *, void **handle) {
    ++g_fake.opens;
    if (g_fake.openCode >= 0) *handle = &g_handleTag;
    return g_fake.openCode;
}
// Each of these counts the call and returns through a comma expression: close always gives 0,
// reset gives the scripted resetCode.
int closeCom(void *) { return ++g_fake.closes, 0; }
int resetCamera(void *) { return ++g_fake.resets, g_fake.resetCode; }
float getJiffy(void *) { return 1.0f / 28.375e6f; }
int getProperty(void *handle, const char *name, CameraValue *out) {
    // A raw handle has no header, so every property read on it fails before the name is even
    // looked up.
    if (handle == &g_rawTag) return KV_ERR_HEADER_INVALID;
    CameraValue *v = lookup(name);
    if (v == nullptr) return KV_ERR_UNKNOWN_PROPERTY;
    *out = *v;
    return 0;
}
// Only the integer member is written and the stored type is kept. The name is logged as the caller
// spelled it, in call order.
int setProperty(void *, const char *name, CameraValue *in) {
    CameraValue *v = lookup(name);
    if (v == nullptr) return KV_ERR_UNKNOWN_PROPERTY;
    v->value.i = in->value.i;
    g_fake.propSets.emplace_back(name, in->value.i);
    return 0;
}
// A null name with a return of 0 ends the walk. A row whose read fails gives the timeout code;
// otherwise the result is 1. The name pointer stays valid only while propOrder is unchanged.
int nextRow(const char **name, CameraValue *out) {
    if (g_iter >= g_fake.propOrder.size()) {
        *name = nullptr;
        return 0;
    }
    const std::string &n = g_fake.propOrder[g_iter++];
    *name = n.c_str();
    return getProperty(nullptr, n.c_str(), out) < 0 ? KV_ERR_TIMEOUT : 1;
}
int getFirstProperty(void *, const char **name, CameraValue *out) {
    // The cursor is restarted, so each enumeration begins with the first property registered.
    g_iter = 0;
    return nextRow(name, out);
}
int getNextProperty(void *, const char **name, CameraValue *out) { return nextRow(name, out); }
int readWOI(void *, WOI *out) { return *out = g_fake.woi, 0; }
int setWOI(void *, const WOI *w) { return g_fake.woi = *w, 0; }
int readWindowMask(void *, int i, int *a, int *b) {
    ++g_fake.maskReads;
    // A read of the chosen mask index fails but is still counted; an index outside the 16 masks
    // throws from at().
    if (i == g_fake.failMaskRead) return KV_ERR_TIMEOUT;
    *a = g_fake.masks.at(static_cast<size_t>(i)).first;
    *b = g_fake.masks.at(static_cast<size_t>(i)).second;
    return 0;
}
int setWindowMask(void *, int i, int a, int b) {
    ++g_fake.maskWrites;
    g_fake.masks.at(static_cast<size_t>(i)) = {a, b};
    return 0;
}
int readGain(void *) { return 1; }
int readCFR(void *) { return 2; }
int readSkim(void *) { return 3; }
int readBitMode(void *) { return 4; }
int setVurIza(void *, int) { return 0; }
int readEeprom(void *, unsigned a) {
    // The address is compared as an int so that the default failReadAt of -1 matches no real
    // address; addresses past the 2048 bytes also fail.
    if (static_cast<int>(a) == g_fake.failReadAt || a >= g_fake.eeprom.size()) return KV_ERR_TIMEOUT;
    return g_fake.eeprom[a];
}
int writeEeprom(void *, unsigned a, unsigned v) {
    // A failing write is not counted; a successful one stores only the low byte of the value.
    if (static_cast<int>(a) == g_fake.failWriteAt || a >= g_fake.eeprom.size()) return KV_ERR_TIMEOUT;
    ++g_fake.eepromWrites;
    g_fake.eeprom[a] = static_cast<uint8_t>(v);
    return 0;
}
int eepromWriteEnable(void *, int on) { return g_fake.writeEnables.push_back(on), 0; }
// The requested size is recorded as a window at the origin, and the scripted delay is returned
// whatever the size.
float calcReadoutDelay(void *, int w, int h) {
    g_fake.readoutQueries.push_back(WOI{0, 0, w, h});
    return g_fake.readoutDelay;
}
int openCom(const char *) { return g_fake.openComCode; }
void *openCameraRaw(int com) {
    // A negative port number, as openCom gives when openComCode is scripted negative, yields no
    // handle and is not counted.
    if (com < 0) return nullptr;
    ++g_fake.rawOpens;
    return &g_rawTag;
}
const char *errorString(int code) {
    // The text lives in one static string, so each call overwrites what an earlier returned
    // pointer shows.
    static std::string text;
    text = "error " + std::to_string(code);
    return text.c_str();
}

}  // namespace

void FakeCamera::setInt(const std::string &name, int v, int type) {
    CameraValue cv{};
    cv.value.i = v;
    cv.type = type;
    cv.count = 1;
    // A name joins the enumeration order only when first set; setting it again replaces the value
    // but keeps its place.
    if (props.find(name) == props.end()) propOrder.push_back(name);
    props[name] = cv;
}

void FakeCamera::remove(const std::string &name) {
    // The map and the order list are kept in step, so a removed property also disappears from
    // enumeration.
    props.erase(name);
    std::erase(propOrder, name);
}

FakeCamera &fake() { return g_fake; }

bool isRawHandle(void *handle) { return handle == &g_rawTag; }

void resetFake() {
    // Reassigning the whole object clears the counters and every scripted failure; the cursor
    // lives outside it and is reset by hand.
    g_fake = FakeCamera{};
    g_iter = 0;
    // A plain 1024-family camera: header sane, 2048-byte EEPROM.
    g_fake.setInt("TypeCode", 4);
    g_fake.setInt("Serial", 1500, CV_UINT32);
    g_fake.setInt("FirmwareVersion", 0x20, CV_SMALL);
    g_fake.eeprom[0] = 6;
}

// Built once on first call; members not listed are value-initialized and so stay null.
const kvremote::CamctlApi &fakeApi() {
    // Only the calls the camera object and the flows make; the rest stay null.
    static const kvremote::CamctlApi api{
        .openCamera = openCamera,
        .closeCom = closeCom,
        .resetCamera = resetCamera,
        .getJiffy = getJiffy,
        .getProperty = getProperty,
        .setProperty = setProperty,
        .getFirstProperty = getFirstProperty,
        .getNextProperty = getNextProperty,
        .readWOI = readWOI,
        .setWOI = setWOI,
        .readWindowMask = readWindowMask,
        .setWindowMask = setWindowMask,
        .readGain = readGain,
        .readCFR = readCFR,
        .readSkim = readSkim,
        .readBitMode = readBitMode,
        .setVurIza = setVurIza,
        .readEeprom = readEeprom,
        .writeEeprom = writeEeprom,
        .eepromWriteEnable = eepromWriteEnable,
        .calcReadoutDelay = calcReadoutDelay,
        .getErrorString = errorString,
        .openCameraRaw = openCameraRaw,
        .openCom = openCom,
    };
    return api;
}

void ScriptedPrompt::message(const std::string &text, const std::string &title, kvremote::Icon icon) {
    shown.push_back({"message", text, title, icon});
}

bool ScriptedPrompt::askYesNo(const std::string &text, const std::string &title, kvremote::Icon icon) {
    // The question is recorded before the answer is taken, so it shows up in shown even when no
    // answer is left and No is returned.
    shown.push_back({"question", text, title, icon});
    if (answers.empty()) return false;
    bool a = answers.front();
    answers.pop_front();
    return a;
}

std::string ScriptedPrompt::saveFileName(const std::string &title, const std::string &defaultName,
                                         const std::string &) {
    // The default name is kept twice, as the text of the shown entry and in defaultNames; an empty
    // return stands for a cancelled dialog.
    shown.push_back({"save", defaultName, title, kvremote::Icon::Information});
    defaultNames.push_back(defaultName);
    if (files.empty()) return {};
    std::string f = files.front();
    files.pop_front();
    return f;
}

std::string ScriptedPrompt::openFileName(const std::string &title, const std::string &) {
    shown.push_back({"open", "", title, kvremote::Icon::Information});
    if (files.empty()) return {};
    std::string f = files.front();
    files.pop_front();
    return f;
}

std::vector<std::string> ScriptedPrompt::titles() const {
    // Titles come out in the order the prompts were shown, whatever their kind.
    std::vector<std::string> out;
    for (const auto &s : shown) out.push_back(s.title);
    return out;
}

}  // namespace kvtest
