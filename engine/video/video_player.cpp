/*
 * Runs each player as a small state machine driven by one tick per frame. Play, Pause and Prepare
 * only ask for a preparation; a tick resolves the clip, and later ticks move the clock. Frame,
 * length and rate come from the prepared clip, not from the assigned one. Stop clears the whole
 * playback state, and changing the clip or url or disabling the component goes through it.
 */
#include "engine/video/video_player.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/assets/asset_database.h"
#include "engine/base/errors.h"
#include "engine/core/tick_list.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"

REFLECT_DEFINE(engine::VideoPlayer)

namespace engine {

struct VideoSystem {
    static void Tick() {
        TickListOf<VideoPlayer>().ForEach([](VideoPlayer& player) {
            if (player.IsLive()) player.Guarded([&player] { player.Tick(); });
        });
    }
};

VideoPlayer::VideoPlayer() {
    TickListOf<VideoPlayer>().Add(this, LoopPhase::PostLateUpdate, &VideoSystem::Tick);
}

VideoPlayer::~VideoPlayer() { TickListOf<VideoPlayer>().Remove(this); }

void VideoPlayer::SetClip(const Ref<VideoClip>& clip) {
    if (clip == _clip) return;
    // Drops a pending play request too, so Play must be called again after a change of clip.
    Stop();
    _clip = clip;
}

void VideoPlayer::SetUrl(const std::string& url) {
    if (url == _url) return;
    Stop();
    _url = url;
}

void VideoPlayer::Prepare() {
    if (_prepared || _preparing) return;
    _preparing = true;
}

void VideoPlayer::Play() {
    if (!_prepared) {
        _playRequested = true;
        _paused = false;
        Prepare();
        return;
    }
    if (_playing) return;
    _paused = false;
    _playing = true;
    if (std::exchange(_hasStarted, true)) return;  // a pause ends
    // A clip that ran out stands at its length, say 10 of 10 seconds, so playing again rewinds; a
    // position sought before the start is kept.
    if (_time >= Length()) _time = 0.0;
    started.Invoke(RefTo(this));
}

void VideoPlayer::Pause() {
    _playRequested = false;
    _playing = false;
    _paused = true;
    Prepare();
}

void VideoPlayer::Stop() {
    _preparing = false;
    _prepared = false;
    _playRequested = false;
    _playing = false;
    _paused = false;
    _hasStarted = false;
    _time = 0.0;
    _preparedClip = nullptr;
}

void VideoPlayer::SetTime(double seconds) {
    // Before preparation Length is 0, so a seek lands on 0. NaN is tested apart because std::clamp
    // would let it through.
    _time = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, Length());
}

int64_t VideoPlayer::Frame() const {
    if (!_prepared || !_preparedClip) return -1;
    const uint64_t count = _preparedClip->FrameCount();
    if (count == 0) return 0;
    const double frame = std::floor(_time * _preparedClip->FrameRate());
    // Time 10 at 30 frames a second gives 300, but a 300-frame clip ends at frame 299. The zero
    // test above keeps count - 1 from wrapping.
    const auto last = static_cast<double>(count - 1);
    return static_cast<int64_t>(frame < last ? frame : last);
}

uint64_t VideoPlayer::FrameCount() const {
    return _prepared && _preparedClip ? _preparedClip->FrameCount() : 0;
}

double VideoPlayer::FrameRate() const {
    return _prepared && _preparedClip ? _preparedClip->FrameRate() : 0.0;
}

double VideoPlayer::Length() const {
    return _prepared && _preparedClip ? _preparedClip->Length() : 0.0;
}

void VideoPlayer::SetPlaybackSpeed(float speed) {
    _playbackSpeed = std::isnan(speed) ? 1.0f : Mathf::Clamp(speed, 0.0f, 10.0f);
}

void VideoPlayer::EngineEnable() {
    Behaviour::EngineEnable();
    if (_playOnAwake) Play();
}

void VideoPlayer::EngineDisable() {
    Stop();
    Behaviour::EngineDisable();
}

Ref<VideoClip> VideoPlayer::ResolveClip() const {
    if (_source == VideoSource::VideoClip) {
        if (!_clip) throw InvalidOperationException("The video player has no clip to play.");
        return _clip;
    }
    if (_url.empty()) throw InvalidOperationException("The video player has no url to play.");
    return AssetDatabase::Load<VideoClip>(_url);
}

void VideoPlayer::FinishPreparing() {
    // Cleared first, so that an error handler can call Prepare or Play to try again.
    _preparing = false;
    Ref<VideoClip> clip;
    std::string problem;
    try {
        clip = ResolveClip();
    } catch (const std::exception& error) {
        problem = error.what();
    }
    if (!clip) {
        _playRequested = false;
        _paused = false;
        errorReceived.Invoke(RefTo(this), problem);
        return;
    }
    _preparedClip = clip;
    _prepared = true;
    _time = 0.0;
    // If a handler calls Stop and then Play, _prepared is false and the test below leaves the new
    // request for the next preparation.
    prepareCompleted.Invoke(RefTo(this));
    // A handler may have stopped or paused the player meanwhile.
    if (!_prepared || !std::exchange(_playRequested, false)) return;
    _playing = true;
    _hasStarted = true;
    started.Invoke(RefTo(this));
}

void VideoPlayer::Tick() {
    if (_preparing) {
        FinishPreparing();  // the clock starts on the next frame
        return;
    }
    if (!_playing) return;
    const float frame = _timeUpdateMode == VideoTimeUpdateMode::GameTime
                            ? engine::Time::DeltaTime()
                            : engine::Time::UnscaledDeltaTime();
    _time += static_cast<double>(frame) * _playbackSpeed;
    const double length = Length();
    if (_time < length) return;
    if (!_isLooping) {
        _time = length;
        _playing = false;
        // Makes the next Play count as a new start, which rewinds and raises started.
        _hasStarted = false;
    } else {
        // With length 10, a time of 10.25 wraps to 0.25. A step longer than the clip still raises
        // one report, and an empty clip skips fmod, which would give NaN.
        _time = length > 0.0 ? std::fmod(_time, length) : 0.0;
    }
    loopPointReached.Invoke(RefTo(this));
}

}  // namespace engine
