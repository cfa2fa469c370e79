// Spline sets in the configuration file: what the store writes, what it
// refuses to load, and that kvctl reads the sets KVRemote saved.
#include "config_store.h"
#include "log.h"
#include "lut_model.h"
#include "spline_set_store.h"
#include "stored_sets.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/init.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using kvlut::SplinePoint;
using kvremote::SplineSetStore;

namespace {

// A private home for the configuration file; wx's base library initialised.
class SplineSets : public ::testing::Test {
protected:
    // The caller's HOME is kept so TearDown can restore it. The directory name carries the process
    // id so that test processes running side by side use different directories. remove_all clears
    // anything left from an earlier run with the same id before the directory is made again.
    void SetUp() override {
        if (const char *h = std::getenv("HOME")) oldHome_ = h;
        home_ = std::filesystem::temp_directory_path() / ("spline_sets_" + std::to_string(getpid()));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
        file_ = (home_ / "sets.conf").string();
        config_ = std::make_unique<wxFileConfig>("KVRemote", wxEmptyString, file_, wxEmptyString,
                                                 wxCONFIG_USE_LOCAL_FILE);
        // Error-level log text is gathered in errors_, one message per line, so the tests can look
        // up the expected refusal messages. The sink in place before is kept in previous_ and put
        // back in TearDown.
        previous_ = kvremote::setLogSink([this](kvremote::LogLevel level, const std::string &text) {
            if (level == kvremote::LogLevel::Error) errors_ += text + "\n";
        });
        // points_ starts all zero, then the default points are copied onto its front, so every
        // test begins from the default curve.
        points_.fill({});
        auto d = kvlut::defaultPoints();
        std::copy(d.begin(), d.end(), points_.begin());
    }
    // The log sink goes back first, so nothing logged later lands in this fixture. The
    // wxFileConfig is then destroyed before its directory is removed.
    void TearDown() override {
        kvremote::setLogSink(previous_);
        config_.reset();
        setenv("HOME", oldHome_.c_str(), 1);
        std::filesystem::remove_all(home_);
    }
    // A fresh store is built on each call over the same config and the same points_ array, so
    // every call sees what earlier Save and Delete calls left in the config.
    SplineSetStore store() { return SplineSetStore(*config_, kvlut::kEditorPoints, points_); }

    // Declared first, so wx is set up before the other members are built and shut down only after
    // they are gone.
    wxInitializer wx_;
    std::string oldHome_;
    std::filesystem::path home_;
    std::string file_;
    std::unique_ptr<wxFileConfig> config_;
    std::array<SplinePoint, kvlut::kMaxPoints> points_{};
    std::string errors_;
    kvremote::LogSink previous_;
};

// The values need full float precision: 1/3, 0.30000001, 0.99999994 (the float just below 1) and
// 1e-7. The exact equality checks below therefore prove that the stored text reads back to the
// same bits.
TEST_F(SplineSets, SaveLoadRoundTripToTheLastBit) {
    const std::array<SplinePoint, 5> saved{{{0, 1.0f / 3}, {0.1f, 0.7f}, {0.30000001f, 0.99999994f}, {0.8f, 1e-7f}, {1, 0}}};
    std::copy(saved.begin(), saved.end(), points_.begin());
    ASSERT_TRUE(store().Save("curve one"));

    // Putting the defaults back between Save and Load makes a Load that changed nothing fail the
    // comparison.
    auto d = kvlut::defaultPoints();
    std::copy(d.begin(), d.end(), points_.begin());
    ASSERT_TRUE(store().Load("curve one")) << errors_;
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(points_[i].x, saved[i].x) << i;
        EXPECT_EQ(points_[i].y, saved[i].y) << i;
    }
    // The set is stored as the group /LUTSettings/<name>, with curveType 1 and nPoints equal to
    // the number of points written.
    long curveType = 0, n = 0;
    EXPECT_TRUE(config_->Read("/LUTSettings/curve one/curveType", &curveType));
    EXPECT_TRUE(config_->Read("/LUTSettings/curve one/nPoints", &n));
    EXPECT_EQ(curveType, 1);
    EXPECT_EQ(n, 5);
}

// "(default)" is always listed first, even when no set has been saved. Saving under that name is
// refused with an error message, and so is a name with '/', which would make a nested group.
TEST_F(SplineSets, ListingDeletingAndTheReservedName) {
    EXPECT_EQ(store().ListSets(), std::vector<std::string>{"(default)"}) << "empty store";
    ASSERT_TRUE(store().Save("b"));
    ASSERT_TRUE(store().Save("a"));
    // The file store keeps its groups sorted by name.
    EXPECT_EQ(store().ListSets(), (std::vector<std::string>{"(default)", "a", "b"}));

    EXPECT_FALSE(store().Save("(default)"));
    EXPECT_NE(errors_.find("Can not overwrite default entries"), std::string::npos) << errors_;
    EXPECT_FALSE(store().Save("x/y")) << "a nested group would never be listed";
    EXPECT_EQ(store().ListSets(), (std::vector<std::string>{"(default)", "a", "b"}));

    EXPECT_TRUE(store().Delete("b"));
    // Deleting a name that no longer exists returns false.
    EXPECT_FALSE(store().Delete("b"));
    EXPECT_EQ(store().ListSets(), (std::vector<std::string>{"(default)", "a"}));
}

// Sets written by hand (or by another version) that the editor cannot use.
TEST_F(SplineSets, UnfitSetsAreRefusedAndThePointsKept) {
    // Each case first saves a valid set and then edits its raw entries; a null value deletes the
    // key, so a required point goes missing.
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, const char *>> entries;  // key under the set, value
        const char *message;
    } cases[] = {
        {"four", {{"nPoints", "4"}, {"points/x3", "1"}}, "has 4 points; the editor works with 5"},
        {"many", {{"nPoints", "17"}}, "nPoints must be 2 to 16"},
        {"one", {{"nPoints", "1"}}, "nPoints must be 2 to 16"},
        {"gap", {{"points/x3", nullptr}}, "\"x3\" is missing"},
        {"word", {{"points/y1", "high"}}, "\"y1\" is not a number"},
        {"nan", {{"points/y1", "nan"}}, "not a finite number"},
        {"above", {{"points/y2", "1.5"}}, "must lie in 0..1"},
        {"back", {{"points/x2", "0.2"}}, "x must rise"},
        {"start", {{"points/x0", "0.1"}}, "first point must have x = 0"},
        {"end", {{"points/x4", "0.9"}}, "last point must have x = 1"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(store().Save(c.name));
        for (auto [key, value] : c.entries) {
            wxString path = wxString("/LUTSettings/") + c.name + "/" + key;
            if (value == nullptr)
                config_->DeleteEntry(path);
            else
                config_->Write(path, wxString(value));
        }
        // points_[2] is changed after the save, so a Load that went ahead would overwrite it.
        // Seeing it still 0.42 proves that a refused set leaves the points as they were.
        points_[2] = {0.5f, 0.42f};
        errors_.clear();
        EXPECT_FALSE(store().Load(c.name)) << c.name;
        EXPECT_NE(errors_.find(c.message), std::string::npos) << c.name << ": " << errors_;
        EXPECT_EQ(points_[2].y, 0.42f) << c.name << ": points changed by a refused set";
        EXPECT_EQ(points_[1].x, 0.25f) << c.name;
    }
    // A name with no group in the config is refused as well.
    EXPECT_FALSE(store().Load("never saved"));
}

// selectSplineSet loads a named set into the model and recomputes the spline. "(default)" puts the
// default points back, so segment 1 must return to the value computed from the defaults.
TEST_F(SplineSets, PickingASetAndThenTheDefaultInTheEditor) {
    kvlut::LUTModel model;
    ASSERT_TRUE(model.InitLUT(256));
    model.points()[2] = {0.4f, 0.9f};
    ASSERT_TRUE(SplineSetStore(*config_, 5, model.pointArray()).Save("steep"));
    model.SetDefaultPoints();
    model.ComputeSpline();
    // Taken after ComputeSpline on the default points, this is the reference that a set with a
    // different point 2 must change.
    const float defaultD = model.segments()[1].d;

    EXPECT_TRUE(kvremote::selectSplineSet(model, 1, "steep", config_.get()));
    EXPECT_EQ(model.points()[2].x, 0.4f);
    EXPECT_NE(model.segments()[1].d, defaultD) << "the spline was not recomputed for the set";
    EXPECT_TRUE(kvremote::selectSplineSet(model, 0, "(default)", config_.get()));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(model.points()[static_cast<size_t>(i)].x, kvlut::defaultPoints()[static_cast<size_t>(i)].x);
        EXPECT_EQ(model.points()[static_cast<size_t>(i)].y, kvlut::defaultPoints()[static_cast<size_t>(i)].y);
    }
    EXPECT_EQ(model.segments()[1].d, defaultD);
}

// What KVRemote saves in its own configuration file, kvctl finds and samples
// exactly as the model does.
TEST_F(SplineSets, KvctlReadsASetKVRemoteSaved) {
    // HOME points into the test directory and XDG_CONFIG_HOME is removed, so programConfigPath
    // resolves inside the directory that TearDown deletes.
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    // The name holds spaces, brackets and '=' and is passed to the shell inside single quotes, so
    // it must survive both the config file and the command line.
    const std::string name = "bright [v2] = ok";
    points_[1] = {0.2f, 0.45f};
    points_[3] = {0.7f, 0.95f};
    {
        // Built without a config, the store uses the program's own configuration file, which is
        // the file kvctl reads.
        SplineSetStore s(kvlut::kEditorPoints, points_);  // the program's own store
        ASSERT_TRUE(s.Save(name));
    }
    ASSERT_TRUE(std::filesystem::exists(kvlut::programConfigPath())) << kvlut::programConfigPath();

    // --depth 10 asks for a 1024-entry table and "-o -" sends it to standard output. The 2048-byte
    // buffer is larger than the expected output, so any extra bytes make the comparison below
    // fail.
    std::string command = std::string(KVCTL_PATH) + " lut spline --depth 10 --set '" + name + "' -o -";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<uint8_t> got(2048);
    got.resize(std::fread(got.data(), 1, got.size(), pipe));
    EXPECT_EQ(pclose(pipe), 0);

    kvlut::LUTModel model;
    ASSERT_TRUE(model.InitLUT(1024));
    // The model gets the same five points as the saved set, and its filled table is the reference
    // for kvctl's output.
    std::copy(points_.begin(), points_.begin() + 5, model.points().begin());
    model.ComputeSpline();
    model.FillLUTFromSpline();
    EXPECT_EQ(got, std::vector<uint8_t>(model.lut().begin(), model.lut().end()));

    // A set the editor would refuse, kvctl refuses too, and writes nothing.
    config_.reset();
    {
        // This opens the same program file that kvctl reads. x2 = 0.1 falls below x1 = 0.2, so the
        // x values no longer rise.
        auto c = kvremote::openConfig();
        c->Write("/LUTSettings/" + wxString::FromUTF8(name.c_str()) + "/points/x2", wxString("0.1"));
    }
    const std::string out = (home_ / "out.bin").string();
    // 2>&1 routes kvctl's error text into the pipe. The read stops one byte short of the buffer,
    // so the text stays null-terminated.
    command = std::string(KVCTL_PATH) + " lut spline --depth 8 --set '" + name + "' -o " + out + " 2>&1";
    pipe = popen(command.c_str(), "r");
    char text[512] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, pipe);
    EXPECT_NE(pclose(pipe), 0);
    EXPECT_NE(std::string(text, n).find("x must rise"), std::string::npos) << text;
    // A refused set must leave no output file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
