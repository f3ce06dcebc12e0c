/*
 * Puts effects, animations, sounds, colours, texts and lights into a running level and steers them
 * by numbered inputs. For animation, sound, text and light, Start makes the object that
 * HandleInput later drives; those handlers use it without looking whether it is there, so Start
 * has to come before the first input. The effect component keeps the start node and spawns an item
 * per play. The colour component owns no engine object: it holds colours in fields and sends the
 * present one through output 0.
 */
#include "level/components/presentation_components.h"

#include <algorithm>

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/math/color_utility.h"
#include "level/components/component_support.h"

LEVEL_COMPONENT_DEFINE(EffectComponent)
REFLECT_DEFINE(AnimationComponent::Sequence)
REFLECT_DEFINE(AnimationComponent::SequenceMap)
LEVEL_COMPONENT_DEFINE(AnimationComponent)
LEVEL_COMPONENT_DEFINE(AudioClipPlayerComponent)
LEVEL_COMPONENT_DEFINE(SmoothColorComponent)
REFLECT_DEFINE(TextMeshVisual::TextReference)
REFLECT_DEFINE(TextMeshVisual)
LEVEL_COMPONENT_DEFINE(TextMeshComponent)
LEVEL_COMPONENT_DEFINE(LightComponent)

namespace {

// The play duration of `state`, which an animation must hand back for every play.
float PlayDurationOf(const std::shared_ptr<AnimationState>& state) {
    // A play without a state raises here, so a link cannot mistake it for an animation of zero
    // length.
    if (!state) engine::ThrowNullReference();
    return state->PlayDuration();
}

// Puts `transform` under `parent` at local `position`.
void PlaceUnder(const engine::Ref<engine::Transform>& transform,
                const engine::Ref<engine::Transform>& parent, const engine::Vector3& position) {
    transform->SetParent(parent, false);
    transform->SetLocalPosition(position);
}

}  // namespace

// ---- EffectComponent ---------------------------------------------------------------------------

engine::Ref<engine::Transform> EffectComponent::Data::PrefabReference() const {
    const engine::Ref<AReusableItem>& item = effect.ReferenceItem();
    return item ? item->GetTransform() : engine::Ref<engine::Transform>();
}

engine::Ref<engine::Transform> EffectComponent::Data::Play(const engine::Vector3& at) {
    // The spawn is told just the place and the start node, so scale and rotation are written again
    // at each play; a reused item could otherwise show what its last use left on it.
    const engine::Ref<AReusableItem> item = effect.SpawnItem(at, _tr);
    if (!item) return {};
    const engine::Ref<engine::Transform> transform = item->GetTransform();
    transform->SetLocalScale(scale);
    transform->SetLocalRotation(rotation);
    return transform;
}

void EffectComponent::Data::Start(const InitArgs& initData) {
    _tr = initData.parentTr;
    if (playOnAwake) Play(position);
}

engine::Any EffectComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                               const engine::Any& input) {
    switch (index) {
        case 0:
            return Play(position);
        case 1:
            effect.Stop();
            return {};
        case 2:
            effect.StopImmediately();
            return {};
        case 3:
            return Play(ComponentInput::Read<engine::Vector3>(*this, index, input));
        default:
            return {};
    }
}

// ---- AnimationComponent ------------------------------------------------------------------------

void AnimationComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _instance = engine::Instantiate(animation, initData.parentTr, false);
    const engine::Ref<engine::Transform> transform = _instance->GetTransform();
    transform->SetLocalPosition(position);
    transform->SetLocalRotation(rotation);
    transform->SetLocalScale(scale);
    if (defaultAnimation >= 0) _instance->PlayAnimation(defaultAnimation, true, 0.0f);
}

// Starts the first animation at once and leaves the rest to the track's queue. With ids 4, 7, 9
// and LoopLast, 4 plays with the cross-fade, 7 and 9 are queued, 9 is set looping, and the answer
// is the duration of 4 alone, not of the whole sequence.
engine::Any AnimationComponent::Data::PlaySequence(int32_t key) {
    if (!sequences) engine::ThrowNullReference();
    const Sequence& sequence = sequences->Get(key);
    if (sequence.animations.LengthOrZero() == 0) {
        engine::Debug::LogWarning("Animation sequence " + std::to_string(key) +
                                  " has no animations " + ComponentInput::Place(*this, key));
        return {};
    }
    const int32_t track = sequence.track;
    const engine::Array<int32_t>& ids = sequence.animations;
    std::shared_ptr<AnimationState> first =
        _instance->PlayAnimation(track, ids[0], false, sequence.crossFadeTime);
    // A sequence of one animation skips the queueing loop, so its first is also its last and is
    // the one that loops.
    std::shared_ptr<AnimationState> last = first;
    for (int32_t i = 1; i < ids.Length(); ++i)
        last = _instance->QueueAnimation(track, ids[i], false);
    if (sequence.mode == PlayMode::LoopLast && last) last->SetLoop(true);
    return PlayDurationOf(first);
}

engine::Any AnimationComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                  const engine::Any& input) {
    // Sequence keys and commands share one number range: the commands begin at 2^30 (1073741824),
    // so smaller keys reach the default case untouched, while a key equal to a command is shadowed
    // by it.
    switch (index) {
        case kPlaySequenceInput:
            return PlaySequence(ComponentInput::ReadIndex(*this, index, input));
        case kPlayAnimationInput:
            return PlayDurationOf(_instance->PlayAnimation(
                ComponentInput::ReadIndex(*this, index, input), false, 0.0f));
        case kSelfInput:
            return Boxed();
        default:
            return PlaySequence(index);
    }
}

// ---- AudioClipPlayerComponent ------------------------------------------------------------------

void AudioClipPlayerComponent::Data::Start(const InitArgs& initData) {
    if (_audioSourceRes) {
        _instance = engine::Instantiate(_audioSourceRes, initData.parentTr, false);
    } else {
        _instance = engine::GameObject::Create("audio")->AddComponent<engine::AudioSource>();
        _instance->SetPlayOnAwake(false);
        _instance->GetTransform()->SetParent(initData.parentTr, false);
    }
    _instance->GetTransform()->SetLocalPosition(position);
    if (playOnStart >= 0) PlayClip(playOnStart);
}

void AudioClipPlayerComponent::Data::PlayClip(int32_t index) {
    // Without clips the count is 0 and no index passes; with 3 clips, 0 to 2 pass and 3 is logged.
    // A refused index leaves the source as it is, so a clip already sounding goes on.
    if (index < 0 || index >= clips.LengthOrZero()) {
        engine::Debug::LogWarning("There is no audio clip " + std::to_string(index) + " among " +
                                  std::to_string(clips.LengthOrZero()) + " " +
                                  ComponentInput::Place(*this));
        return;
    }
    _instance->SetClip(clips[index]);
    _instance->Play();
}

engine::Any AudioClipPlayerComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                        const engine::Any& input) {
    // Commands begin at 256, the value of c_maxClipCount, so 0 to 255 stay free to name a clip
    // directly through the default case.
    switch (index) {
        case 256:
            _instance->Stop();
            break;
        case 257:
            PlayClip(ComponentInput::ReadIndex(*this, index, input));
            break;
        case 258:
            // Without clips the draw is skipped and the play below is logged.
            PlayClip(clips.LengthOrZero() > 0 ? engine::Random::Range(0, clips.Length()) : 0);
            break;
        default:
            PlayClip(index);
            break;
    }
    return {};
}

// ---- SmoothColorComponent ----------------------------------------------------------------------

void SmoothColorComponent::Data::Start(const InitArgs& initData) {
    // Set before the deferred fire below, which sends whatever the present colour is by then: an
    // input that jumps to red before that step makes it send red, not startColor.
    _currentColor = startColor;
    _components = initData.components;
    _player = initData.player;
    if (fireOnAwake)
        _player->FixedRoutineManager().DoAction(
            BindComponent<RoutineManager::RoutineFinish>(this, &Data::AwakeFinished));
}

void SmoothColorComponent::Data::Push() { Fire(0, _currentColor); }

void SmoothColorComponent::Data::AwakeFinished(bool complete, engine::Any data) {
    if (complete) Push();
}

// Turns progress into a colour between the two ends fixed when the ease began: a channel going
// from 0.2 to 0.8 is 0.5 at progress 0.5. The lerp does not clamp, so progress beyond 1 would run
// past the target.
void SmoothColorComponent::Data::EaseStep(float progress, engine::Any data) {
    _currentColor = engine::Color::LerpUnclamped(_startColor, _targetColor, progress);
    Push();
}

engine::Any SmoothColorComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                    const engine::Any& input) {
    // Stopped before anything else so that an old ease cannot overwrite the colour chosen here.
    // The ease is stopped even when reading the input raises.
    _swapAction.Stop();
    const engine::Color color = ComponentInput::Read<engine::Color>(*this, index, input);
    // An ease without duration would get elapsed seconds for its progress: it is a jump.
    if (index == 1 || smoothTime <= 0.0f) {
        _currentColor = color;
        Push();
        return {};
    }
    // The new ease starts from the present colour, not from the old target, so an interrupted
    // change turns without a jump: a channel stopped at 0.5 on its way to 1 goes on from 0.5.
    _startColor = _currentColor;
    _targetColor = color;
    _swapAction = _player->FixedRoutineManager().DoRoutine(
        BindComponent<RoutineManager::RoutineUpdate>(this, &Data::EaseStep), smoothTime);
    return {};
}

// ---- TextMeshVisual ----------------------------------------------------------------------------

std::string TextMeshVisual::Text() const { return _texts[0].text->Text(); }

void TextMeshVisual::SetText(const std::string& text) {
    for (const TextReference& reference : _texts) reference.text->SetText(text);
}

// Reads the first mesh even if that one does not take the visual's colour, so the answer can
// differ from what SetColor was given.
engine::Color TextMeshVisual::Color() const { return _texts[0].text->Color(); }

void TextMeshVisual::SetColor(const engine::Color& color) {
    for (const TextReference& reference : _texts)
        if (reference.updateColor) reference.text->SetColor(color);
}

// ---- TextMeshComponent -------------------------------------------------------------------------

void TextMeshComponent::Data::Start(const InitArgs& initData) {
    _instance = engine::Instantiate(textMeshRes, initData.parentTr, false);
    const engine::Ref<engine::Transform> transform = _instance->GetTransform();
    transform->SetLocalPosition(position);
    transform->SetLocalRotation(_rotation);
    _instance->SetText(text);
    transform->SetLocalScale(scale);
    _instance->SetColor(color);
}

engine::Any TextMeshComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                 const engine::Any& input) {
    // No value clears the text instead of raising, because the read is skipped; the input's number
    // matters to nothing but that read.
    _instance->SetText(input.IsNone() ? std::string()
                                      : ComponentInput::Read<std::string>(*this, index, input));
    return {};
}

// ---- LightComponent ----------------------------------------------------------------------------

std::string LightComponent::Data::ObjectName(const engine::Color& color) {
    return "Light | Color: " + engine::ColorUtility::ToHtmlStringRGBA(color);
}

void LightComponent::Data::Start(const InitArgs& initData) {
    const engine::Ref<engine::GameObject> object = engine::GameObject::Create(ObjectName(color));
    _renderer._transform = object->GetTransform();
    PlaceUnder(_renderer._transform, initData.parentTr, position);
    _renderer._light = object->AddComponent<engine::Light>();
    Apply();
}

// Copies the settings onto the light. Range and spot angle are written just for the types handled
// here, point and spot; other types keep the light's own values.
void LightComponent::Data::Apply() {
    engine::Light& light = *_renderer._light;
    light.SetType(type);
    if (type == engine::LightType::Point) {
        light.SetRange(range);
    } else if (type == engine::LightType::Spot) {
        // Clamped on the way to the light while the field keeps its value: the default 0 arrives
        // as 1, and 200 would arrive as 180.
        light.SetSpotAngle(std::clamp(spotAngle, 1.0f, 180.0f));
        light.SetRange(range);
    }
    switch (renderMode) {
        case RenderMode::NotImportant:
            light.SetRenderMode(engine::LightRenderMode::ForceVertex);
            break;
        case RenderMode::Important:
            light.SetRenderMode(engine::LightRenderMode::ForcePixel);
            break;
        case RenderMode::Auto:
            light.SetRenderMode(engine::LightRenderMode::Auto);
            break;
    }
    // Name and colour change together. Skipping both at the start loses nothing, since Start named
    // the object from the same colour.
    if (!light.Color().Equals(color)) {
        light.SetColor(color);
        light.GetGameObject()->SetName(ObjectName(color));
    }
    light.SetIntensity(intensity);
    light.SetBounceIntensity(indirectMultiplier);
    light.SetShadows(shadows);
    light.SetEnabled(enabled);
}

engine::Any LightComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                              const engine::Any& input) {
    // Inputs write to the engine light and leave the component's fields alone, so running Apply
    // again would bring the fields' settings back.
    switch (index) {
        case 0:
            _renderer._light->SetEnabled(true);
            break;
        case 1:
            _renderer._light->SetEnabled(false);
            break;
        case 2:
            _renderer._light->SetColor(ComponentInput::Read<engine::Color>(*this, index, input));
            break;
        case 3:
            _renderer._light->SetIntensity(ComponentInput::Read<float>(*this, index, input));
            break;
        default:
            break;
    }
    return {};
}
