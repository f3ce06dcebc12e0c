// The runner's scripted player: it plays the cargo game from the street through the game's own
// input, as a person would, by pressing and dragging the joystick and tapping menu buttons with
// injected touches: it buys and enters house 0, furnishes it, unlocks its rooms, opens its present
// box and leaves for the street, where it collects the finished house's idle cash. Its route comes
// from the level it finds (the street's houses, box areas, the home area, the drop zones that take
// the piece in hand, the rooms' money stacks and unlock pads, the exit), so it goes on from
// whatever a saved game already holds. It prints each milestone as "autoplay: <milestone>" and,
// at the end, a hash of the game's state.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class Autoplay {
public:
    Autoplay();
    ~Autoplay();

    /// Looks at the game and puts the fingers down, moves or lifts them for the coming frame.
    void BeforeFrame();
    /// Whether the script has reached its last milestone.
    [[nodiscard]] bool Finished() const;
    /// The milestone reached last; empty before the first.
    const std::string& LastMilestone() const;

    /// The canonical text of the game's state: the player's position rounded to centimetres,
    /// the wallets, the rooms' money stacks, the placed pieces and the saved progress records
    /// sorted by key.
    static std::string StateDump();
    /// FNV-1a (64 bits) of `text`.
    static uint64_t Hash(const std::string& text);
    /// Prints where the script stands, the money held (wallet and stacks) and the state hash.
    void Report() const;

private:
    class Script;
    std::unique_ptr<Script> _script;
};
