// ValueSlider under Xvfb: typing, scrolling and what the parent hears.
#include "gui_harness.h"
#include "value_slider.h"

#include <wx/frame.h>
#include <wx/slider.h>

#include <vector>

namespace {

using kvremote::ValueSlider;

// Id of the slider itself. The parent's button handler records this id, so a notification shows up
// in heard as this value, not as ID_TEXT or ID_SLIDER, which address the inner controls.
constexpr int kSliderId = 4711;

class ValueSliderTest : public kvtest::GuiTest {
protected:
    wxFrame *parent = nullptr;
    ValueSlider *slider = nullptr;
    std::vector<int> heard;  // ids of the button events the parent received

    // The parent frame is owned by the harness frame that startFrame opens. The button handler is
    // bound before the slider exists, so no notification can be missed. The start value 10 is the
    // one the unparsable-text test expects to survive.
    void SetUp() override {
        GuiTest::SetUp();
        startFrame("");
        parent = new wxFrame(frame, wxID_ANY, "sliders");
        parent->Bind(wxEVT_BUTTON, [this](wxCommandEvent &e) { heard.push_back(e.GetId()); });
        slider = new ValueSlider(parent, kSliderId, "LL1", 0.0f, 100.0f, 1.0f);
        slider->setValue(10.0f);
        parent->Show();
        kvtest::guiApp().flush();
    }
    void TearDown() override {
        // Destroying the parent also destroys the slider, a child window, so the slider is never
        // deleted on its own.
        parent->Destroy();
        GuiTest::TearDown();
    }

    // ChangeValue puts the text in without a text-changed event, so the only event the slider sees
    // is the Enter sent here. That event is processed at once through the field's own handler, as
    // a key press would be.
    void type(const std::string &text) {
        slider->field()->ChangeValue(wxString::FromUTF8(text));
        wxCommandEvent enter(wxEVT_TEXT_ENTER, ValueSlider::ID_TEXT);
        enter.SetEventObject(slider->field());
        slider->field()->GetEventHandler()->ProcessEvent(enter);
    }
    void scroll(wxEventType type, int position) {
        // The position is set before the event goes out, so a handler that reads the slider's
        // position sees the same number the event carries.
        slider->slider()->SetValue(position);
        wxScrollEvent event(type, ValueSlider::ID_SLIDER, position);
        event.SetEventObject(slider->slider());
        slider->slider()->GetEventHandler()->ProcessEvent(event);
    }
    std::string text() const { return slider->field()->GetValue().utf8_string(); }
};

// Typed text is trimmed, clamped to 0..100, shown with two decimals, and moves the slider to the
// truncated value. For example "42.5" gives value 42.5, text "42.50" and position 42, while "150"
// gives 100. Every accepted entry sends exactly one notification.
TEST_F(ValueSliderTest, TypedValuesReachSliderAndParent) {
    struct Case {
        const char *typed;
        float value;
        const char *shown;
        int position;
    } cases[] = {
        {"42.5", 42.5f, "42.50", 42},
        {" 0 ", 0.0f, "0.00", 0},
        {"150", 100.0f, "100.00", 100},  // held at the limit
        {"-3", 0.0f, "0.00", 0},
    };
    for (const auto &c : cases) {
        heard.clear();
        type(c.typed);
        EXPECT_FLOAT_EQ(slider->value(), c.value) << c.typed;
        EXPECT_EQ(text(), c.shown) << c.typed;
        EXPECT_EQ(slider->slider()->GetValue(), c.position) << c.typed;
        EXPECT_EQ(heard, std::vector<int>{kSliderId}) << c.typed;
    }
    // Entries that had to be clamped are still accepted without any prompt.
    EXPECT_TRUE(prompt->shown.empty());
}

TEST_F(ValueSliderTest, UnparsableTextKeepsTheValueRestoresTheTextAndStaysSilent) {
    for (const char *typed : {"abc", "", "1.5x", "nan"}) {
        heard.clear();
        // Prompts are cleared per entry, so the size check of 1 counts the prompts of this entry
        // alone.
        prompt->shown.clear();
        type(typed);
        // A refused entry keeps value 10, puts "10.00" back into the field and leaves the position
        // at 10. "nan" is refused like any other text.
        EXPECT_FLOAT_EQ(slider->value(), 10.0f) << typed;
        EXPECT_EQ(text(), "10.00") << typed;
        EXPECT_EQ(slider->slider()->GetValue(), 10) << typed;
        EXPECT_TRUE(heard.empty()) << typed;
        ASSERT_EQ(prompt->shown.size(), 1u) << typed;
        EXPECT_EQ(prompt->shown[0].title, "Value error");
        EXPECT_EQ(prompt->shown[0].text, "You didn't enter a float value");
    }
}

TEST_F(ValueSliderTest, TrackingMovesTheTextAFinishedMoveAlsoTellsTheParent) {
    // Dragging the thumb updates the value and the text but stays silent. Only the finished move
    // (SCROLL_CHANGED) notifies the parent, once.
    scroll(wxEVT_SCROLL_THUMBTRACK, 33);
    EXPECT_FLOAT_EQ(slider->value(), 33.0f);
    EXPECT_EQ(text(), "33.00");
    EXPECT_TRUE(heard.empty());

    scroll(wxEVT_SCROLL_CHANGED, 34);
    EXPECT_FLOAT_EQ(slider->value(), 34.0f);
    EXPECT_EQ(text(), "34.00");
    EXPECT_EQ(heard, std::vector<int>{kSliderId});
}

TEST_F(ValueSliderTest, SetValueAndEnableAreQuiet) {
    // 77.25 keeps both decimals in the text, while the slider position is truncated to 77.
    slider->setValue(77.25f);
    EXPECT_EQ(text(), "77.25");
    EXPECT_EQ(slider->slider()->GetValue(), 77);
    slider->Enable(false);
    EXPECT_FALSE(slider->slider()->IsEnabled());
    EXPECT_FALSE(slider->field()->IsEnabled());
    slider->Enable(true);
    EXPECT_TRUE(slider->field()->IsEnabled());
    EXPECT_TRUE(heard.empty());
}

// The parent here has no button handler bound, so the Enter leads to an "Info" prompt instead of a
// notification. Unlike type(), this event carries no event object.
TEST_F(ValueSliderTest, AParentThatDoesNotListenIsReported) {
    auto *deaf = new wxFrame(frame, wxID_ANY, "deaf");
    auto *lonely = new ValueSlider(deaf, 99, "COMP", 0.0f, 100.0f, 1.0f);
    lonely->field()->ChangeValue("5");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ValueSlider::ID_TEXT);
    lonely->field()->GetEventHandler()->ProcessEvent(enter);
    ASSERT_EQ(prompt->shown.size(), 1u);
    EXPECT_EQ(prompt->shown[0].title, "Info");
    EXPECT_EQ(prompt->shown[0].text, "Couldn't find event handler");
    deaf->Destroy();
}

}  // namespace

// The wx environment is registered before RUN_ALL_TESTS, so its setup runs before any fixture
// does.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kvtest::WxEnvironment);
    return RUN_ALL_TESTS();
}
