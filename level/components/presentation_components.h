// Components that put something to see or hear into a level and let links drive it: a pooled
// effect, an animated object with named animation sequences, a sound player with a list of
// clips, a colour that eases from colour to colour, a 3D text and a light. Each makes its
// engine objects when it starts, under its start node at its position, and keeps them for the
// level's life. An input of the wrong type raises InvalidCastException; an input that needs a
// value and gets none raises NullReferenceException.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/light.h"
#include "engine/render/text_mesh.h"
#include "foundation/containers/auto_indexed_map.h"
#include "foundation/pools/reusable_cache.h"
#include "foundation/timing/routine_manager.h"
#include "level/animation/animation.h"
#include "level/components/component_support.h"
#include "level/runtime/base_component.h"

class EffectComponent : public ComponentDefinition<EffectComponent> {
public:
    class Data : public BaseComponent, public IChild, public IRotationOwner {
    public:
        ReusableReference effect;
        bool playOnAwake = false;
        engine::Quaternion rotation = engine::Quaternion::Identity;
        engine::Vector3 scale = engine::Vector3::One;

        /// Spawns the effect at local `at` under the start node, with the component's rotation
        /// and scale; answers its transform, none when there is no effect template.
        engine::Ref<engine::Transform> Play(const engine::Vector3& at);

        /// The effect template's transform, or none.
        engine::Ref<engine::Transform> PrefabReference() const override;
        /// Plays at the position when asked to play on awake.
        void Start(const InitArgs& initData) override;
        /// 0 plays at the position, 3 at the vector input (both answer the effect's transform);
        /// 1 stops the effect gently, 2 at once.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        ElementReference Parent() const override { return _parent; }
        engine::Quaternion Rotation() const override { return rotation; }
        void SetRotation(const engine::Quaternion& value) override { rotation = value; }

        LEVEL_COMPONENT(EffectComponent, BaseComponent, effect, playOnAwake, SERIALIZED(_parent),
                        rotation, scale)

    private:
        ElementReference _parent;
        engine::Ref<engine::Transform> _tr;
    };
};

class AnimationComponent : public ComponentDefinition<AnimationComponent> {
public:
    /// LoopLast loops the last animation of a sequence; PlayStraight loops none.
    enum class PlayMode : int32_t { LoopLast = 0, PlayStraight = 2 };

    /// Animations played in order on one track.
    struct Sequence {
        int32_t track = 0;
        /// A label for authoring.
        std::string name;
        /// Animation ids in play order.
        engine::Array<int32_t> animations;
        float firstAnimationTime = 0.0f;
        /// Seconds of the cross-fade into the first animation.
        float crossFadeTime = 0.0f;
        PlayMode mode = PlayMode::LoopLast;

        REFLECT_STRUCT(AnimationComponent::Sequence, track, name, animations, firstAnimationTime,
                       crossFadeTime, mode)
    };

    class SequenceMap : public AutoIndexedMap<Sequence> {
    public:
        REFLECT_DERIVED(AnimationComponent::SequenceMap,
                        AutoIndexedMap<AnimationComponent::Sequence>)
    };

    /// Inputs that are not a sequence key.
    static constexpr int32_t kPlaySequenceInput = 1 << 30;
    static constexpr int32_t kPlayAnimationInput = kPlaySequenceInput + 1;
    static constexpr int32_t kSelfInput = kPlaySequenceInput + 2;

    class Data : public BaseComponent, public IChild, public IRotationOwner {
    public:
        /// The animated object's template.
        engine::Ref<AAnimation> animation;
        std::shared_ptr<SequenceMap> sequences = std::make_shared<SequenceMap>();
        /// Played looping at the start; -1 for none.
        int32_t defaultAnimation = -1;
        engine::Quaternion rotation = engine::Quaternion::Identity;
        engine::Vector3 scale = engine::Vector3::One;

        /// Plays sequence `key`: its first animation with its cross-fade, the others queued;
        /// answers the first animation's play duration (none for a sequence without
        /// animations, which is logged). A free key raises "There is no such key in map.".
        engine::Any PlaySequence(int32_t key);
        /// The animated object; none before the start.
        const engine::Ref<AAnimation>& Instance() const { return _instance; }

        /// Places an instance of the template and plays the default animation.
        void Start(const InitArgs& initData) override;
        /// 2^30 plays the sequence of the float input's key, 2^30 + 1 the single animation of
        /// the float input's id (answering its play duration), 2^30 + 2 answers the component;
        /// any other n plays sequence n.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        ElementReference Parent() const override { return _parent; }
        engine::Quaternion Rotation() const override { return rotation; }
        void SetRotation(const engine::Quaternion& value) override { rotation = value; }

        LEVEL_COMPONENT(AnimationComponent, BaseComponent, SERIALIZED(_parent), animation,
                        sequences, defaultAnimation, rotation, scale)

    private:
        ElementReference _parent;
        engine::Ref<AAnimation> _instance;
        engine::Ref<LevelPlayer> _player;
    };

    REFLECT_MEMBER_ENUM(PlayMode, LoopLast, PlayStraight)
};

class AudioClipPlayerComponent : public ComponentDefinition<AudioClipPlayerComponent> {
public:
    static constexpr int32_t c_maxClipCount = 256;

    class Data : public BaseComponent, public IChild {
    public:
        engine::Array<engine::Ref<engine::AudioClip>> clips;
        /// The clip played at the start; -1 for none.
        int32_t playOnStart = -1;

        /// Plays clip `index` from its start on the source, replacing what it played; an index
        /// outside the clips is logged and ignored.
        void PlayClip(int32_t index);
        /// The source in use; none before the start.
        const engine::Ref<engine::AudioSource>& Instance() const { return _instance; }

        /// Makes the source (an instance of the template's, or a new one that does not play
        /// by itself) and plays the start clip.
        void Start(const InitArgs& initData) override;
        /// 256 stops the source; 257 plays the clip of the float input's index; 258 a clip
        /// chosen at random; any other n plays clip n.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        ElementReference Parent() const override { return _parent; }

        LEVEL_COMPONENT(AudioClipPlayerComponent, BaseComponent, SERIALIZED(_audioSourceRes), clips,
                        playOnStart, SERIALIZED(_parent))

    private:
        engine::Ref<engine::AudioSource> _audioSourceRes;
        ElementReference _parent;
        engine::Ref<engine::AudioSource> _instance;
    };
};

class SmoothColorComponent : public ComponentDefinition<SmoothColorComponent> {
public:
    class Data : public LinkedComponent {
    public:
        /// Seconds of an ease; 0 or less makes every ease a jump.
        float smoothTime = 0.25f;
        engine::Color startColor = engine::Color::White;
        /// Fire the start colour at the first physics step after the level started.
        bool fireOnAwake = false;

        const engine::Color& CurrentColor() const { return _currentColor; }

        void Start(const InitArgs& initData) override;
        /// Every input stops a running ease; 1 jumps to the colour input, any other eases from
        /// the present colour to it over smoothTime, firing output 0 with the present colour at
        /// every physics step and with the target at the last.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(SmoothColorComponent, BaseComponent, smoothTime, startColor, fireOnAwake,
                        SERIALIZED(_connections))

    private:
        void Push();
        void AwakeFinished(bool complete, engine::Any data);
        void EaseStep(float progress, engine::Any data);

        engine::Color _currentColor;
        engine::Color _startColor;
        engine::Color _targetColor;
        engine::Ref<LevelPlayer> _player;
        RoutineManager::Routine _swapAction;
    };
};

/// The behaviour of a 3D text template: the text meshes it shows.
class TextMeshVisual : public engine::Behaviour {
public:
    struct TextReference {
        engine::Ref<engine::TextMesh> text;
        /// Whether the mesh takes the colour set on the visual.
        bool updateColor = false;

        REFLECT_STRUCT(TextMeshVisual::TextReference, text, updateColor)
    };

    /// The first mesh's text.
    std::string Text() const;
    /// Sets every mesh's text.
    void SetText(const std::string& text);
    /// The first mesh's colour.
    engine::Color Color() const;
    /// Sets the colour of every mesh that takes it.
    void SetColor(const engine::Color& color);
    const engine::Array<TextReference>& Texts() const { return _texts; }

private:
    engine::Array<TextReference> _texts;

    REFLECT_DERIVED(TextMeshVisual, engine::Behaviour, SERIALIZED(_texts))
};

class TextMeshComponent : public ComponentDefinition<TextMeshComponent> {
public:
    class Data : public BaseComponent, public IRotationOwner {
    public:
        std::string text;
        engine::Ref<TextMeshVisual> textMeshRes;
        engine::Vector3 scale = engine::Vector3::One;
        engine::Color color = engine::Color::White;

        /// The text object; none before the start.
        const engine::Ref<TextMeshVisual>& Instance() const { return _instance; }

        /// Places an instance of the template with the text, scale and colour.
        void Start(const InitArgs& initData) override;
        /// Any input: the string input (none for an empty text) becomes the text.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        engine::Quaternion Rotation() const override { return _rotation; }
        void SetRotation(const engine::Quaternion& value) override { _rotation = value; }

        LEVEL_COMPONENT(TextMeshComponent, BaseComponent, text, textMeshRes, SERIALIZED(_rotation),
                        scale, color)

    private:
        engine::Quaternion _rotation = engine::Quaternion::Identity;
        engine::Ref<TextMeshVisual> _instance;
    };
};

class LightComponent : public ComponentDefinition<LightComponent> {
public:
    class Data : public LinkedComponent, public IChild {
    public:
        enum class RenderMode : int32_t { Auto = 0, Important = 1, NotImportant = 2 };

        /// The object made at the start and its light.
        class LightRenderer {
        public:
            const engine::Ref<engine::Transform>& Transform() const { return _transform; }
            const engine::Ref<engine::Light>& Light() const { return _light; }

        private:
            friend class Data;
            engine::Ref<engine::Transform> _transform;
            engine::Ref<engine::Light> _light;
        };

        engine::Color color = engine::Color::White;
        engine::LightType type = engine::LightType::Point;
        float intensity = 1.0f;
        float indirectMultiplier = 1.0f;
        engine::LightShadows shadows = engine::LightShadows::None;
        float range = 10.0f;
        /// Degrees; a spot light keeps it within [1, 180].
        float spotAngle = 0.0f;
        RenderMode renderMode = RenderMode::Auto;
        bool enabled = true;

        const LightRenderer& Renderer() const { return _renderer; }
        /// "Light | Color: RRGGBBAA".
        static std::string ObjectName(const engine::Color& color);

        /// Makes the light's object ("Light | Color: " and the colour) and applies the settings.
        void Start(const InitArgs& initData) override;
        /// 0 enables the light, 1 disables it, 2 sets its colour from the colour input, 3 its
        /// intensity from the float input.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        ElementReference Parent() const override { return _parent; }

        LEVEL_COMPONENT(LightComponent, BaseComponent, SERIALIZED(_connections),
                        SERIALIZED(_parent), color, type, intensity, indirectMultiplier, shadows,
                        range, spotAngle, renderMode, enabled)
        REFLECT_MEMBER_ENUM(RenderMode, Auto, Important, NotImportant)

    private:
        void Apply();

        ElementReference _parent;
        LightRenderer _renderer;
    };
};
