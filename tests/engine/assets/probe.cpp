/*
 * Defines the reflection data of the probe types once for the tests that share them, and keeps the
 * journal and content root that AssetWorld resets for each test.
 */
#include "probe.h"

#include "engine/assets/asset_database.h"

REFLECT_DEFINE(testing_support::ProbeRecord)
REFLECT_DEFINE(testing_support::ProbeGroup)
REFLECT_DEFINE(testing_support::AssetTestSettings)
REFLECT_DEFINE(testing_support::AssetProbe)

namespace testing_support {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

AssetWorld::AssetWorld() {
    engine::AssetDatabase::SetContentRoot(ASSET_FIXTURES);
    // Anything logged while the TestWorld destructor runs comes after the clear in ~AssetWorld, so
    // this clear is the one that ensures an empty start.
    Journal().clear();
}

AssetWorld::~AssetWorld() { Journal().clear(); }

std::string FixturePath(const std::string& relative) {
    return std::string(ASSET_FIXTURES) + "/" + relative;
}

}  // namespace testing_support
