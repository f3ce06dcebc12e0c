// A clean engine at 60 frames a second with input reset, an event system and an overlay canvas
// on a 1024 x 2048 screen (its fractions are exact, so screen points convert without rounding),
// where a canvas box placed by its bottom-left corner has its local space in screen pixels from
// that corner.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/test_world.h"
#include "engine/input/input.h"
#include "engine/math/vector.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/rect_transform.h"

namespace controls_test {

using engine::InputInjector;
using engine::Ref;
using engine::Vector2;

class TouchTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    TouchTest() : world(kFrame) {
        InputInjector::Reset();
        engine::Screen::SetResolution(1024, 2048);
        events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        auto go = engine::GameObject::Create("Canvas");
        canvas = go->AddComponent<engine::Canvas>();
        go->AddComponent<engine::GraphicRaycaster>();
        canvasRect = go->GetComponent<engine::RectTransform>();
        world.Step();  // the canvas takes the screen's size
    }
    ~TouchTest() override {
        InputInjector::Reset();
        engine::Screen::Reset();
    }

    /// A box under `parent` (the canvas when none) covering screen pixels [x, x + w] x [y, y + h].
    Ref<engine::RectTransform> Box(const std::string& name, float x, float y, float w, float h,
                                   Ref<engine::Transform> parent = nullptr) {
        auto rect = engine::CreateUIObject(name, parent ? parent : canvasRect);
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({w, h});
        rect->SetAnchoredPosition({x, y});
        return rect;
    }
    /// A box with an image, so that pointers hit it, carrying a new T.
    template <class T>
    Ref<T> Control(const std::string& name, float x, float y, float w, float h) {
        auto go = Box(name, x, y, w, h)->GetGameObject();
        go->AddComponent<engine::Image>();
        return go->AddComponent<T>();
    }

    void Down(int finger, const Vector2& at) {
        InputInjector::TouchDown(finger, at);
        world.Step();
    }
    void Move(int finger, const Vector2& to) {
        InputInjector::TouchMove(finger, to);
        world.Step();
    }
    void Up(int finger) {
        InputInjector::TouchUp(finger);
        world.Step();
    }

    engine::TestWorld world;
    Ref<engine::EventSystem> events;
    Ref<engine::Canvas> canvas;
    Ref<engine::RectTransform> canvasRect;
};

inline void ExpectNear(const Vector2& actual, const Vector2& expected, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what << " " << actual.ToString();
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what << " " << actual.ToString();
}

}  // namespace controls_test
