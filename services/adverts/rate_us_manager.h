// The rate-us prompt: asks the store's in-app review flow to appear after a remotely configured
// time of play and then at a fixed period (remote configuration too), counted on the root
// context's routine manager, so paused time does not count. Review errors are only logged.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/coroutine.h"
#include "engine/reflect/reflect.h"
#include "engine/sdk/device.h"
#include "foundation/timing/routine_manager.h"

class RateUsManager : public engine::Behaviour {
public:
    /// Shows the review prompt.
    class RateUsImpl {
    public:
        virtual ~RateUsImpl() = default;
        virtual void ShowPrompt() = 0;
    };

    /// The store's review flow, run as routines of a behaviour: request the review information,
    /// then launch the flow with it.
    class RateUsAndroidImpl : public RateUsImpl,
                              public std::enable_shared_from_this<RateUsAndroidImpl> {
    public:
        explicit RateUsAndroidImpl(engine::Ref<engine::Behaviour> runner);
        /// Starts a new request, also while an earlier one still runs.
        void ShowPrompt() override;

    private:
        static engine::Coroutine RequestReview(std::shared_ptr<RateUsAndroidImpl> self);
        static engine::Coroutine LaunchReview(std::shared_ptr<RateUsAndroidImpl> self);

        engine::Ref<engine::Behaviour> _runner;
        engine::sdk::IStoreReview* _reviewManager;
        std::shared_ptr<const engine::sdk::ReviewInfo> _reviewInfo;
    };

    /// Reads the schedule from the analytics asset of the context on the same object and starts
    /// the prompt clock.
    void Start() override;
    void OnDestroy() override;
    /// Each tick of the context's routine manager: the clock advances with the scaled frame
    /// time, and once it passes the next prompt's time the prompt shows (at most once a tick,
    /// on the grid first + n x frequency; never again when the frequency is 0 or less).
    void NUpdate(float progress, const engine::Any& data);

    int32_t Inception() const { return _inception; }
    int32_t Delta() const { return _delta; }
    float NextPrompt() const { return _nextPrompt; }
    float Clock() const { return _clock; }

private:
    int32_t _inception = 0;
    int32_t _delta = 0;
    float _nextPrompt = 0.0f;
    float _clock = 0.0f;
    std::shared_ptr<RateUsImpl> _rateUs;
    RoutineManager::Routine _routine;

    REFLECT_DERIVED(RateUsManager, engine::Behaviour, PRIVATE(_inception), PRIVATE(_delta),
                    PRIVATE(_nextPrompt), PRIVATE(_clock))
};
