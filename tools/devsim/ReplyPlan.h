#pragma once
// What an adapter must send for one received frame: the encoded replies in
// order (none = silence), when, and how to cut them up.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace devsim {

struct ReplyPlan {
    std::vector<std::vector<uint8_t>> frames;
    uint32_t delayMs = 0;    // before the first byte
    size_t pieceSize = 0;    // 0 = each frame in one piece
    uint32_t pieceGapMs = 0; // pause between pieces
    bool merged = false;     // all frames in one piece
    bool drop = false;       // close the link instead of answering
    // After the replies have been read the device restarts: over USB it leaves
    // the bus and comes back after restartMs, or never. Over TCP the module
    // keeps the connection.
    enum class Restart { None, Back, Never };
    Restart restart = Restart::None;
    uint32_t restartMs = 0;
    // Over USB the device leaves the bus as it answers, before the host can
    // read the replies.
    bool restartAtOnce = false;

    // The bytes as they should leave, piece by piece (ignoring the pauses).
    std::vector<std::vector<uint8_t>> Pieces() const
    {
        std::vector<std::vector<uint8_t>> units;
        if (merged) {
            std::vector<uint8_t> all;
            for (const auto& f : frames)
                all.insert(all.end(), f.begin(), f.end());
            if (!all.empty())
                units.push_back(std::move(all));
        } else {
            units = frames;
        }
        if (pieceSize == 0)
            return units;
        std::vector<std::vector<uint8_t>> pieces;
        for (const auto& u : units)
            for (size_t i = 0; i < u.size(); i += pieceSize)
                pieces.emplace_back(u.begin() + i, u.begin() + std::min(u.size(), i + pieceSize));
        return pieces;
    }
};

} // namespace devsim
