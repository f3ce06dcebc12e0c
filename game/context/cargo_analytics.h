// The cargo game's analytics asset: the events the game fires or claims rewarded adverts under,
// and the remote values it reads. Game code reaches it through CargoAnalytics::Get(context).
#pragma once
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "services/analytics/analytics_references.h"

class AGameContext;

class CargoAnalytics : public AnalyticsReferences {
public:
    AnalyticsEvent primeEvent;
    AnalyticsEvent primeCompletedEvent;
    AnalyticsEvent incrementalEvent;
    AnalyticsEvent incrementalClaimedEvent;
    AnalyticsEvent upgradeItemEvent;
    AnalyticsEvent upgradeItemEventFinished;
    AnalyticsEvent customUpgradeRewarded;
    AnalyticsEvent customUpgradeRewardedFinished;
    AnalyticsEvent furnitureCargoOpened;
    AnalyticsEvent furniturePlaced;
    AnalyticsEvent furnitureUpgradeUiOpened;
    AnalyticsEvent furnitureUpgradeMoney;
    AnalyticsEvent playerEnteredNeighborhood;
    AnalyticsEvent playerBoughtHouse;
    AnalyticsEvent primeGuestInteraction;
    AnalyticsEvent guestInteractionOpened;
    AnalyticsEvent guestInteractionClosed;
    AnalyticsEvent guestInteractionStandart;
    AnalyticsEvent guestInteractionLevelUp;

    /// Seconds before the first prime box.
    FloatRemoteVariable initialPrimeCargoDelay;
    /// Seconds between two prime boxes.
    FloatRemoteVariable primeCargoCooldown;
    FloatRemoteVariable mainCharacterSpeed;
    FloatRemoteVariable mainCharacterCarrySpeedRatio;
    /// 1 or more selects alternative level set index - 1; 0 or less keeps the configured one.
    IntRemoveVariable levelSetIndex;
    IntArrayRemoteVariable homeUnlockCosts;
    /// The economy scale of each house, by house level number.
    FloatArrayRemoteVariable homeEconomyScales;
    /// "true" (any letter case) switches item customisations on.
    StringRemoteVariable customUpgradesEnabled;

    /// The analytics asset of `context` as a CargoAnalytics, tied to the context.
    /// InvalidCastException when the context is no analytics context or its asset is of another
    /// type; NullReferenceException when it has none.
    static engine::Ref<CargoAnalytics> Get(AGameContext& context);

    REFLECT_DERIVED(CargoAnalytics, AnalyticsReferences, primeEvent, primeCompletedEvent,
                    incrementalEvent, incrementalClaimedEvent, upgradeItemEvent,
                    upgradeItemEventFinished, customUpgradeRewarded, customUpgradeRewardedFinished,
                    furnitureCargoOpened, furniturePlaced, furnitureUpgradeUiOpened,
                    furnitureUpgradeMoney, playerEnteredNeighborhood, playerBoughtHouse,
                    primeGuestInteraction, guestInteractionOpened, guestInteractionClosed,
                    guestInteractionStandart, guestInteractionLevelUp, initialPrimeCargoDelay,
                    primeCargoCooldown, mainCharacterSpeed, mainCharacterCarrySpeedRatio,
                    levelSetIndex, homeUnlockCosts, homeEconomyScales, customUpgradesEnabled)
};
