#!/usr/bin/env bash
# Plays the services sample scene for 75 s of game time with the sample scenario: the rewarded
# claim is answered, the interstitial is shown once the advert clock allows it, impressions reach
# the app analytics, and the app key appears nowhere.
set -euo pipefail
game="$1"
sample="$2"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

out="$("$game" --data-dir "$data" --scene Services --seconds 75 --services "$sample" 2>&1)"
expect "$out" "claim 'sample_reward' answered Claimed"
expect "$out" "service: publisherAnalytics.Event(inter_sample_break, 3, {levelName: third})"
expect "$out" "service: adverts.ShowInterstitial()"
expect "$out" "service: appAnalytics.LogEvent(ad_impression, {ad_platform: ironSource"
expect "$out" "service: adverts.Init(<app key>)"
if grep -qF "sample-android-app-key" <<<"$out"; then
    echo "the app key was written out" >&2
    exit 1
fi
