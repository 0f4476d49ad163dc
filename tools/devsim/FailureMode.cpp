/*
 * Maps each FailureMode to the short name used to select it, and back again, through the single
 * kNames table, so one entry there serves both directions.
 */
#include "FailureMode.h"

#include <cstring>
#include <iterator>

namespace devsim {

namespace {

struct NamedMode {
    FailureMode mode;
    const char* name;
};

constexpr NamedMode kNames[] = {
    {FailureMode::ReplyDelay, "delay"},
    {FailureMode::Silence, "silence"},
    {FailureMode::RetryOnce, "retry-once"},
    {FailureMode::RetryAlways, "retry-always"},
    {FailureMode::BadChecksum, "bad-checksum"},
    {FailureMode::EmptyPayload, "empty-payload"},
    {FailureMode::SplitReply, "split"},
    {FailureMode::MergedReplies, "merged"},
    {FailureMode::DropConnection, "drop"},
    {FailureMode::WrongCommand, "wrong-command"},
    {FailureMode::OversizedLength, "oversized"},
    {FailureMode::GarbagePrefix, "garbage"},
    {FailureMode::ChecksumMismatch, "checksum-mismatch"},
    {FailureMode::NoRestart, "no-restart"},
    {FailureMode::RestartAtOnce, "restart-at-once"},
};

} // namespace

const char* FailureModeName(FailureMode mode)
{
    for (const auto& n : kNames)
        if (n.mode == mode)
            return n.name;
    // A mode with no entry in the table prints as "?".
    return "?";
}

bool ParseFailureMode(const char* text, FailureMode& mode)
{
    for (const auto& n : kNames) {
        // Matching is exact and case-sensitive. When nothing matches, `mode` is left untouched and
        // false is returned.
        if (std::strcmp(n.name, text) == 0) {
            mode = n.mode;
            return true;
        }
    }
    return false;
}

} // namespace devsim
