// A clean engine with input and screen reset, and builders of small interfaces: an overlay
// canvas on the default 1080 x 1920 screen and boxes placed by their bottom-left corner in
// screen pixels.
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/test_world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace ui_test {

struct UIWorld : engine::TestWorld {
    UIWorld() {
        engine::InputInjector::Reset();
        engine::Screen::Reset();
    }
    ~UIWorld() {
        engine::InputInjector::Reset();
        engine::Screen::Reset();
    }

    engine::Ref<engine::Canvas> OverlayCanvas(const std::string& name = "Canvas",
                                              int sortingOrder = 0) {
        auto go = engine::GameObject::Create(name);
        auto canvas = go->AddComponent<engine::Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        go->AddComponent<engine::GraphicRaycaster>();
        return canvas;
    }

    engine::Ref<engine::EventSystem> Events() {
        return engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }

    /// A box under `parent` covering screen pixels [x, x + w] x [y, y + h] of an overlay canvas.
    static engine::Ref<engine::RectTransform> Box(const std::string& name,
                                                  const engine::Ref<engine::Transform>& parent,
                                                  float x, float y, float w, float h) {
        auto rect = engine::CreateUIObject(name, parent);
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({w, h});
        rect->SetAnchoredPosition({x, y});
        return rect;
    }

    /// A box with an image, so that pointers hit it.
    static engine::Ref<engine::Image> ImageBox(const std::string& name,
                                               const engine::Ref<engine::Transform>& parent,
                                               float x, float y, float w, float h) {
        return Box(name, parent, x, y, w, h)->GetGameObject()->AddComponent<engine::Image>();
    }

    /// A button on an image box whose clicks add up in `clicks`.
    static engine::Ref<engine::Button> ButtonBox(const engine::Ref<engine::Transform>& parent,
                                                 float x, float y, float w, float h, int& clicks) {
        auto button =
            ImageBox("button", parent, x, y, w, h)->GetGameObject()->AddComponent<engine::Button>();
        button->onClick += [&clicks] { ++clicks; };
        return button;
    }

    /// Presses finger 0 at `from`, moves it through `path`, releases it, a frame per step.
    void TouchPath(const engine::Vector2& from, std::initializer_list<engine::Vector2> path) {
        engine::InputInjector::TouchDown(0, from);
        Step();
        for (const auto& p : path) {
            engine::InputInjector::TouchMove(0, p);
            Step();
        }
        engine::InputInjector::TouchUp(0);
        Step();
    }
};

}  // namespace ui_test
