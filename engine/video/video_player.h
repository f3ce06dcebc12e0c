// VideoPlayer: plays a video clip on a playback clock. Preparing reads the clip (from the clip
// field, or from the content file that the url names) at the end of the frame's updates and
// then says so; a player asked to play starts its clock on the frame after it is prepared. Each
// frame after LateUpdate a playing clock advances by the frame time (game or unscaled time, as
// set) times the playback speed; at the clip's end the player reports it, then wraps around
// when looping or stops on the last frame. Nothing is decoded or shown: the clock and the
// notifications are what game code and tests read.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/video/video_clip.h"

namespace engine {

/// Where a player takes its clip from.
enum class VideoSource { VideoClip = 0, Url = 1 };
REFLECT_ENUM(VideoSource, VideoClip, Url)

/// Which frame time drives a player's clock.
enum class VideoTimeUpdateMode { GameTime = 0, UnscaledGameTime = 1 };
REFLECT_ENUM(VideoTimeUpdateMode, GameTime, UnscaledGameTime)

class VideoPlayer : public Behaviour {
public:
    using EventHandler = Action<Ref<VideoPlayer>>;
    using ErrorEventHandler = Action<Ref<VideoPlayer>, std::string>;

    /// Raised once the clip is prepared.
    EventHandler prepareCompleted;
    /// Raised when playback starts (after a stop or from the start, not when a pause ends).
    EventHandler started;
    /// Raised each time the clock reaches the clip's end.
    EventHandler loopPointReached;
    /// Raised when the clip cannot be prepared, with the reason; the player then stays idle.
    ErrorEventHandler errorReceived;

    VideoPlayer();
    ~VideoPlayer() override;

    VideoSource Source() const { return _source; }
    void SetSource(VideoSource source) { _source = source; }
    const Ref<VideoClip>& Clip() const { return _clip; }
    /// Setting another clip stops the player.
    void SetClip(const Ref<VideoClip>& clip);
    /// The content key of the clip file played with the Url source.
    const std::string& Url() const { return _url; }
    /// Setting another url stops the player.
    void SetUrl(const std::string& url);

    /// Starts preparing the clip; nothing while prepared or preparing.
    void Prepare();
    /// Plays from where the clock stands (from the start after the end); prepares first when
    /// not prepared.
    void Play();
    /// Holds the clock; a player that is not prepared is prepared and waits paused.
    void Pause();
    /// Stops playback, forgets the preparation and puts the clock back to 0.
    void Stop();

    bool IsPrepared() const { return _prepared; }
    bool IsPlaying() const { return _playing; }
    bool IsPaused() const { return _paused; }

    /// Seconds into the clip.
    double Time() const { return _time; }
    /// Seeks; the time is kept within [0, length] (0 for not-a-number).
    void SetTime(double seconds);
    /// The frame shown: the clock times the frame rate, rounded down, at most the last frame;
    /// -1 while not prepared.
    int64_t Frame() const;
    /// Of the prepared clip; 0 while not prepared.
    uint64_t FrameCount() const;
    double FrameRate() const;
    double Length() const;

    bool IsLooping() const { return _isLooping; }
    void SetIsLooping(bool loop) { _isLooping = loop; }
    /// Whether the clip plays each time the player becomes enabled (true at first).
    bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool play) { _playOnAwake = play; }
    /// 0 to 10; values outside are clamped.
    float PlaybackSpeed() const { return _playbackSpeed; }
    void SetPlaybackSpeed(float speed);
    VideoTimeUpdateMode TimeUpdateMode() const { return _timeUpdateMode; }
    void SetTimeUpdateMode(VideoTimeUpdateMode mode) { _timeUpdateMode = mode; }

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend struct VideoSystem;
    /// One pass of the player loop: ends a preparation, or advances a playing clock.
    void Tick();
    void FinishPreparing();
    /// The clip the source names; throws with the reason when there is none.
    Ref<VideoClip> ResolveClip() const;

    Ref<VideoClip> _clip;
    std::string _url;
    VideoSource _source = VideoSource::VideoClip;
    VideoTimeUpdateMode _timeUpdateMode = VideoTimeUpdateMode::GameTime;
    float _playbackSpeed = 1.0f;
    bool _playOnAwake = true;
    bool _isLooping = false;

    Ref<VideoClip> _preparedClip;
    double _time = 0.0;
    bool _preparing = false;
    bool _prepared = false;
    bool _playRequested = false;
    bool _playing = false;
    bool _paused = false;
    /// Playback began and has not ended or been stopped since (a pause keeps it).
    bool _hasStarted = false;

    REFLECT_DERIVED(VideoPlayer, Behaviour, SERIALIZED(_source), SERIALIZED(_clip),
                    SERIALIZED(_url), SERIALIZED(_timeUpdateMode), SERIALIZED(_playbackSpeed),
                    SERIALIZED(_playOnAwake), SERIALIZED(_isLooping))
};

}  // namespace engine
