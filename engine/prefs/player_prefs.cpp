/*
 * Holds one process-wide list of keyed values in memory and mirrors it to disk as a little-endian
 * binary file. Getters, setters and deletes lock the store's mutex and reach the list through
 * PrefsEntries, which loads it when the path differs from the one last loaded. Setters pass an
 * Entry to PrefsSet, which replaces or appends it and rewrites the whole file; getters answer from
 * the list. Encode and Decode touch neither the lock nor the store, and must change together
 * because they share one byte layout.
 */
#include "engine/prefs/player_prefs.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <optional>

#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "engine/files/files.h"

namespace engine {

namespace {

constexpr uint8_t kPrefsMagic[4] = {'P', 'P', 'R', 'F'};
constexpr uint8_t kPrefsVersion = 1;
// Kind byte, key length and the shortest value (an empty key and a 4-byte value).
constexpr size_t kPrefsSmallestEntry = 1 + 2 + 4;
// In bytes. SetString and Decode share this limit, so a text accepted by the setter can be read
// back.
constexpr size_t kPrefsLongestText = 1u << 20;

struct PrefsStore {
    std::mutex mutex;
    // Empty until the first access; an empty optional equals no path, so that access goes on to
    // load.
    std::optional<std::filesystem::path> loadedFrom;
    std::vector<PlayerPrefs::Entry> entries;
};

// The local static is built on first use, so calls made during static initialization of other code
// work too.
PrefsStore& Prefs() {
    static PrefsStore store;
    return store;
}

// Reads the file of the current folder when the store holds another folder's values. An
// unreadable file is reported and read as empty; it stays on disk until the next change.
std::vector<PlayerPrefs::Entry>& PrefsEntries(PrefsStore& store) {
    const std::filesystem::path file = PlayerPrefs::FilePath();
    if (store.loadedFrom == file) return store.entries;
    // Set before the read, so a file that fails to load is reported once, not on every access.
    // Decode returns a complete list or throws, so a failure leaves the entries empty, never half
    // filled.
    store.loadedFrom = file;
    store.entries.clear();
    if (!Files::Exists(file)) return store.entries;
    try {
        store.entries = PlayerPrefs::Decode(Files::ReadAllBytes(file));
    } catch (const Exception& error) {
        Debug::LogError("Player preferences '" + file.string() +
                        "' cannot be read and are ignored: " + error.what());
    }
    return store.entries;
}

// The pointer goes into the vector, so it is valid only until entries are added or removed; use it
// under the same lock.
PlayerPrefs::Entry* PrefsFind(std::vector<PlayerPrefs::Entry>& entries, const std::string& key) {
    for (auto& entry : entries)
        if (entry.key == key) return &entry;
    return nullptr;
}

// The caller holds the lock. Encode finishes before WriteAtomically is called, so an encoding
// error leaves the file on disk as it was.
void PrefsWrite(PrefsStore& store) {
    const std::filesystem::path file = PlayerPrefs::FilePath();
    Files::CreateFolders(file.parent_path());
    Files::WriteAtomically(file, PlayerPrefs::Encode(store.entries));
}

void PrefsSet(PlayerPrefs::Entry value) {
    PrefsStore& store = Prefs();
    // Held across lookup, change and write, so two setters cannot write their files out of order.
    // The mutex is not recursive: the helpers called below must not lock it.
    std::lock_guard lock(store.mutex);
    auto& entries = PrefsEntries(store);
    if (PlayerPrefs::Entry* found = PrefsFind(entries, value.key))
        *found = std::move(value);
    else
        entries.push_back(std::move(value));
    PrefsWrite(store);
}

// Lowest byte first: 0x01020304 becomes 04 03 02 01.
void PrefsPut32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

class PrefsReader {
public:
    explicit PrefsReader(std::span<const uint8_t> bytes) : _bytes(bytes) {}

    size_t Left() const { return _bytes.size() - _at; }
    uint8_t Byte() { return Take(1)[0]; }
    uint32_t Read32() {
        const auto b = Take(4);
        // The top byte is widened to unsigned first, since as a promoted int a value of 128 or
        // more would be shifted into the sign bit.
        return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    std::string Text(size_t length) {
        const auto b = Take(length);
        return std::string(b.begin(), b.end());
    }
    std::span<const uint8_t> Take(size_t count) {
        // Comparing with what is left, not with _at + count, cannot overflow. As _at never passes
        // the end, Left() cannot wrap below zero.
        if (count > Left()) throw FormatException("the file ends inside an entry");
        const auto part = _bytes.subspan(_at, count);
        _at += count;
        return part;
    }

private:
    std::span<const uint8_t> _bytes;
    size_t _at = 0;
};

}  // namespace

std::filesystem::path PlayerPrefs::FilePath() { return Files::InPersistentData(kFileName); }

bool PlayerPrefs::HasKey(const std::string& key) {
    PrefsStore& store = Prefs();
    std::lock_guard lock(store.mutex);
    return PrefsFind(PrefsEntries(store), key) != nullptr;
}

int32_t PlayerPrefs::GetInt(const std::string& key, int32_t defaultValue) {
    PrefsStore& store = Prefs();
    std::lock_guard lock(store.mutex);
    const Entry* entry = PrefsFind(PrefsEntries(store), key);
    // Kinds are not converted: a key holding the float 2.0 yields defaultValue here.
    return entry && entry->kind == Entry::Kind::Int ? entry->intValue : defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    PrefsStore& store = Prefs();
    std::lock_guard lock(store.mutex);
    const Entry* entry = PrefsFind(PrefsEntries(store), key);
    return entry && entry->kind == Entry::Kind::Float ? entry->floatValue : defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    PrefsStore& store = Prefs();
    std::lock_guard lock(store.mutex);
    const Entry* entry = PrefsFind(PrefsEntries(store), key);
    // The result is copied out before the lock is released, so later changes to the store cannot
    // affect it.
    return entry && entry->kind == Entry::Kind::String ? entry->text : defaultValue;
}

void PlayerPrefs::SetInt(const std::string& key, int32_t value) {
    Entry entry;
    entry.key = key;
    entry.kind = Entry::Kind::Int;
    entry.intValue = value;
    PrefsSet(std::move(entry));
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Entry entry;
    entry.key = key;
    entry.kind = Entry::Kind::Float;
    entry.floatValue = value;
    PrefsSet(std::move(entry));
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    // Checked before the store is touched, so a rejected text changes neither memory nor file.
    if (value.size() > kPrefsLongestText)
        throw ArgumentException("A player preference text is limited to 1 MiB.");
    Entry entry;
    entry.key = key;
    entry.kind = Entry::Kind::String;
    entry.text = value;
    PrefsSet(std::move(entry));
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    PrefsStore& store = Prefs();
    std::lock_guard lock(store.mutex);
    auto& entries = PrefsEntries(store);
    const auto count = std::erase_if(entries, [&](const Entry& e) { return e.key == key; });
    // Setters and Decode keep keys unique, so count is 0 or 1; an absent key causes no write.
    if (count > 0) PrefsWrite(store);
}

void PlayerPrefs::DeleteAll() {
    PrefsStore& store = Prefs();
    std::lock_guard lock(store.mutex);
    // Loading first records the current folder as the loaded one. The write follows even for an
    // empty list, leaving a 9-byte file: magic, version and a zero count.
    PrefsEntries(store).clear();
    PrefsWrite(store);
}

std::vector<uint8_t> PlayerPrefs::Encode(const std::vector<Entry>& entries) {
    std::vector<uint8_t> out(std::begin(kPrefsMagic), std::end(kPrefsMagic));
    out.push_back(kPrefsVersion);
    PrefsPut32(out, static_cast<uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
        // The key length is stored in two bytes, low byte first; 300 becomes 2C 01.
        if (entry.key.size() > 0xFFFF)
            throw ArgumentException("A player preference key is limited to 65535 bytes.");
        out.push_back(static_cast<uint8_t>(entry.kind));
        out.push_back(static_cast<uint8_t>(entry.key.size()));
        out.push_back(static_cast<uint8_t>(entry.key.size() >> 8));
        out.insert(out.end(), entry.key.begin(), entry.key.end());
        switch (entry.kind) {
            case Entry::Kind::Int:
                PrefsPut32(out, static_cast<uint32_t>(entry.intValue));
                break;
            case Entry::Kind::Float:
                // The bits are stored unchanged, so negative zero and NaN survive; 1.0 is
                // 0x3F800000, written 00 00 80 3F.
                PrefsPut32(out, std::bit_cast<uint32_t>(entry.floatValue));
                break;
            case Entry::Kind::String:
                PrefsPut32(out, static_cast<uint32_t>(entry.text.size()));
                out.insert(out.end(), entry.text.begin(), entry.text.end());
                break;
        }
    }
    return out;
}

std::vector<PlayerPrefs::Entry> PlayerPrefs::Decode(std::span<const uint8_t> bytes) {
    PrefsReader reader(bytes);
    const auto magic = reader.Take(sizeof kPrefsMagic);
    if (!std::equal(magic.begin(), magic.end(), std::begin(kPrefsMagic)))
        throw FormatException("not a player preferences file");
    if (reader.Byte() != kPrefsVersion) throw FormatException("unknown version");
    const uint32_t count = reader.Read32();
    // Rejects an impossible count before the loop. A 30-byte file has 21 bytes after its 9-byte
    // header, room for at most 3 entries of 7 bytes, so a count of 4 fails.
    if (count > reader.Left() / kPrefsSmallestEntry)
        throw FormatException("more entries than the file can hold");
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        Entry entry;
        const uint8_t kind = reader.Byte();
        // Read in its own statement because the operands of | have no fixed evaluation order, and
        // the low byte must be taken first.
        const uint32_t keyLow = reader.Byte();
        const uint32_t keyLength = keyLow | (static_cast<uint32_t>(reader.Byte()) << 8);
        entry.key = reader.Text(keyLength);
        // Switches on the raw byte, so a value outside the enum reaches the default case and never
        // becomes a Kind.
        switch (kind) {
            case static_cast<uint8_t>(Entry::Kind::Int):
                entry.kind = Entry::Kind::Int;
                entry.intValue = static_cast<int32_t>(reader.Read32());
                break;
            case static_cast<uint8_t>(Entry::Kind::Float):
                entry.kind = Entry::Kind::Float;
                entry.floatValue = std::bit_cast<float>(reader.Read32());
                break;
            case static_cast<uint8_t>(Entry::Kind::String): {
                entry.kind = Entry::Kind::String;
                const uint32_t length = reader.Read32();
                if (length > kPrefsLongestText) throw FormatException("a text is too long");
                entry.text = reader.Text(length);
                break;
            }
            default:
                throw FormatException("unknown kind of value " + std::to_string(kind));
        }
        // A repeated key keeps its first place but takes the later value: a=1, b=2, a=3 gives a=3,
        // b=2.
        if (Entry* found = PrefsFind(entries, entry.key))
            *found = std::move(entry);
        else
            entries.push_back(std::move(entry));
    }
    if (reader.Left() != 0) throw FormatException("bytes after the last entry");
    return entries;
}

}  // namespace engine
