#include "debug/menu/debug_menu_access.h"

#include <cctype>

#include "debug/menu/access_hash.h"

REFLECT_DEFINE(DebugMenuAccess)

bool DebugMenuAccess::Accepts(const std::string& code) const {
    if (passwordHash.empty()) return false;
    std::string stored = passwordHash;
    for (char& c : stored) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string typed = AccessCodeHash(code);
    // Every digit is compared, so the time taken says nothing about how much matched.
    unsigned char difference = stored.size() == typed.size() ? 0 : 1;
    for (size_t i = 0; i < typed.size() && i < stored.size(); ++i)
        difference |= static_cast<unsigned char>(stored[i] ^ typed[i]);
    return difference == 0;
}
